#pragma once

#include <QString>

// Secrets (user and service-account passwords) are compared here and nowhere else: the time
// taken does not depend on where the two texts first differ, so a wrong guess tells nothing
// about the stored value. The texts are compared exactly (case, blanks and accents count).
bool SecretsEgaux(const QString& saisi, const QString& attendu);

// An error text without the secret that a failed statement may quote back: every occurrence
// of it, and the value a MySQL server cites in "Incorrect string value: '…'", become asterisks.
QString MasquerSecret(const QString& texte, const QString& secret);
