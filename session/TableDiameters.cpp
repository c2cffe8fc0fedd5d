#include "session/TableDiameters.h"

#include "platform/Errors.h"
#include "platform/NumberText.h"

void TakeTableDiameter(const TBallTable& table, int ball, TMeasurementSession& session) {
  const TRefBalls* balls = session.Balls();
  if (!balls || ball < 0 || ball >= balls->Count() || !(*balls)[ball].IsBall) return;
  const int row = ball + 1;
  try {
    if (row >= table.RowCount()) throw EListError(row);
    const std::string text = table.Cell(1, row);
    const double diameter = StrToFloat(text);
    if (!IsValidDiameter(diameter)) throw EKorvellaError(DiameterMessage(row, text));
    session.SetDiameter(ball, diameter);
  } catch (const EKorvellaError&) {
    session.RefuseDiameter(ball, std::current_exception());
  }
}

void TakeTableDiameters(const TBallTable& table, TMeasurementSession& session) {
  for (int i = 0; session.Balls() && i < session.Balls()->Count(); ++i) TakeTableDiameter(table, i, session);
}
