#pragma once

#include <QStringList>

class TCCnxParam;

// The station check: what the station's configuration gives, one "Nom : valeur" line each,
// ending with whether the parameters let the program start. complet is set to that answer.
QStringList RapportStation(TCCnxParam& p, bool& complet);
