#pragma once
// How many pictures a batch runs at once when --jobs is not given.
#include <cstddef>

// One per processor this process may use (affinity and CPU quota), and no
// more than the memory available holds pictures of a 12-megapixel camera
// (4000 x 3000) side by side; at least 1.
size_t DefaultJobs();
