#pragma once

#include <functional>

class TCConnexion;

namespace Demo {

// Adds n generated rows to the history of changes (its table created when absent), spread over
// the last five years, newest last, by batches of rows per statement and a commit every
// 50,000 rows: what years of use leave, for measuring the history page on a large practice.
// Deterministic: the same count gives the same rows (but for their dates, relative to now).
// avancement is called after each commit with the rows written so far.
void ChargerHistoriqueVolume(TCConnexion& connexion, int n,
                             const std::function<void(int)>& avancement = {});

} // namespace Demo
