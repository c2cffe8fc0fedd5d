#pragma once
// A second detection on the same picture keeps what the user typed: each
// accepted ball of the new list takes the diameter text of the earlier
// accepted ball found at the same place, and what changed is said.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "measurement/BallTable.h"
#include "measurement/RefBalls.h"

// Centres this close (pixels of the halved picture) are one ball: runs on a
// picture with marks drawn into it move a centre by a pixel or two at most.
constexpr double kSameBallDistance = 3;

// Table rows (ball numbers) that changed between the two lists.
struct TBallRowChanges {
  std::vector<int32_t> New;                         // no earlier ball there: the default diameter
  std::vector<std::pair<int32_t, int32_t>> Moved;  // (row now, row before)
  std::vector<int32_t> Lost;                        // earlier rows whose ball was not found again
  bool Empty() const { return New.empty() && Moved.empty() && Lost.empty(); }
};

// table holds the new list's rows as FillBallGrid left them; typedBefore is
// column 1 of the table as it was for before (indexed by row). Each accepted
// ball of now, in list order, takes the nearest unused accepted ball of
// before within kSameBallDistance (the earlier one of two at equal distance)
// and its text.
TBallRowChanges CarryDiameters(const TRefBalls& before, const std::vector<std::string>& typedBefore,
                               const TRefBalls& now, TBallTable& table);

// "Neue Kugelerkennung: Kugel 3 neu, Kugel 4 war Kugel 2, Kugel 5 nicht
// wiedergefunden"; empty when nothing changed.
std::string BallRowChangesText(const TBallRowChanges& changes);
