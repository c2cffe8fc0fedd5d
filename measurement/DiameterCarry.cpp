#include "measurement/DiameterCarry.h"

#include "imaging/Vision.h"

namespace {

// The accepted ball of before nearest to ball, within kSameBallDistance and
// not yet taken; -1 for none.
int NearestFree(const TRefBalls& before, const std::vector<bool>& taken, const TRefBall& ball) {
  int nearest = -1;
  double best = 0;
  for (int i = 0; i < before.Count(); ++i) {
    if (!before[i].IsBall || taken[static_cast<size_t>(i)]) continue;
    const double d = PointDistance(TPoint{ball.X, ball.Y}, TPoint{before[i].X, before[i].Y});
    if (d <= kSameBallDistance && (nearest < 0 || d < best)) {
      nearest = i;
      best = d;
    }
  }
  return nearest;
}

std::string Rows(const std::string& text, const std::string& next) { return text.empty() ? next : text + ", " + next; }

}  // namespace

TBallRowChanges CarryDiameters(const TRefBalls& before, const std::vector<std::string>& typedBefore,
                               const TRefBalls& now, TBallTable& table) {
  TBallRowChanges changes;
  std::vector<bool> taken(static_cast<size_t>(before.Count()), false);
  for (int j = 0; j < now.Count(); ++j) {
    if (!now[j].IsBall) continue;
    const int i = NearestFree(before, taken, now[j]);
    if (i < 0) {
      changes.New.push_back(j + 1);
      continue;
    }
    taken[static_cast<size_t>(i)] = true;
    const size_t typedRow = static_cast<size_t>(i) + 1;
    if (typedRow < typedBefore.size()) table.SetCell(1, j + 1, typedBefore[typedRow]);
    if (i != j) changes.Moved.emplace_back(j + 1, i + 1);
  }
  for (int i = 0; i < before.Count(); ++i)
    if (before[i].IsBall && !taken[static_cast<size_t>(i)]) changes.Lost.push_back(i + 1);
  return changes;
}

std::string BallRowChangesText(const TBallRowChanges& changes) {
  if (changes.Empty()) return {};
  std::string text;
  for (const int32_t row : changes.New) text = Rows(text, "Kugel " + std::to_string(row) + " neu");
  for (const auto& [now, was] : changes.Moved)
    text = Rows(text, "Kugel " + std::to_string(now) + " war Kugel " + std::to_string(was));
  for (const int32_t row : changes.Lost) text = Rows(text, "Kugel " + std::to_string(row) + " nicht wiedergefunden");
  return "Neue Kugelerkennung: " + text;
}
