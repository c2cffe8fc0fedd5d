#include "platform/Version.h"

#include "KorvellaVersion.h"

std::string ProgramVersion() {
  const std::string commit = KORVELLA_COMMIT;
  return commit.empty() ? std::string(KORVELLA_VERSION) : std::string(KORVELLA_VERSION) + "+" + commit;
}
