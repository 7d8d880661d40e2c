#pragma once

#include "setup/OptionsSetup.h"

#include <QTextStream>

// The whole run: checks, database, demo data, patients, station. Progress goes to sortie,
// problems to erreurs. Returns the exit code (0 or 1).
int ExecuterSetup(const TOptionsSetup& options, QTextStream& sortie, QTextStream& erreurs);
