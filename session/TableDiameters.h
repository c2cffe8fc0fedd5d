#pragma once
// The ball table's diameter texts as the session's numbers: the one place
// where a typed diameter becomes a number, read as the area command reads it,
// and the texts a new detection carries over from the earlier one.
#include "measurement/BallTable.h"
#include "measurement/DiameterCarry.h"
#include "session/MeasurementSession.h"

// Table row ball + 1 of column 1 for an accepted ball: a valid diameter is
// set; a text that is no number, no valid diameter or a row beyond the table
// is refused with the error the area command reports for it.
void TakeTableDiameter(const TBallTable& table, int ball, TMeasurementSession& session);
// The same for every accepted ball.
void TakeTableDiameters(const TBallTable& table, TMeasurementSession& session);
