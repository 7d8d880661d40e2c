/*
 * Compares secrets as UTF-8 bytes in time that depends only on their lengths, and removes a secret
 * from error texts before they are shown.
 */
#include "core/Secret.h"

#include <QByteArray>
#include <QRegularExpression>

bool SecretsEgaux(const QString& saisi, const QString& attendu) {
    const QByteArray a = saisi.toUtf8();
    const QByteArray b = attendu.toUtf8();
    const qsizetype n = qMax(a.size(), b.size());
    // Every byte of the longer text is visited whatever the content; only the lengths shape the
    // loop.
    volatile unsigned int difference = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a.at(i)) : 0u;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b.at(i)) : 0u;
        // OR-ing the XOR of each pair of bytes leaves difference at zero only when every byte
        // matches. Missing bytes of the shorter text count as 0, and the length check set the
        // initial value to 1.
        difference = difference | static_cast<unsigned int>(x ^ y);
    }
    return difference == 0u;
}

QString MasquerSecret(const QString& texte, const QString& secret) {
    static const QString masque = QStringLiteral("********");
    QString resultat = texte;
    // A blank secret is not searched for.
    if (!secret.trimmed().isEmpty())
        resultat.replace(secret, masque);
    static const QRegularExpression valeurCitee(
        QStringLiteral("(Incorrect string value: )'[^']*'"));
    // "\\1" keeps the prefix the server wrote, so only the quoted value becomes asterisks.
    resultat.replace(valeurCitee, QStringLiteral("\\1'") + masque + QLatin1Char('\''));
    return resultat;
}
