/*
 * Brouiller encodes the text as Windows-1252 bytes. It writes each half-byte as the character at
 * that index of a table that starts as the key and turns after every character, and mixes in
 * random runs of the alphabet characters that are not in the key. Debrouiller keeps only the key's
 * characters and reads them in pairs against a table turned in the same steps. Both directions
 * stay in step only if every code character survives, in order.
 */
#include "settings/CBrouilleur.h"

#include "platform/Cp1252.h"

#include <QRandomGenerator>
#include <QSet>

namespace {
const QString kAlphabet =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/");
// Sixteen characters: one code character for each half-byte value from 0 to 15.
constexpr int kTailleCle = 16;

// The table turned one place to the right: its last character becomes its first.
void tourner(QString& table) {
    // For example "ABCD" becomes "DABC". The table must not be empty; here it always has 16
    // characters.
    table.prepend(table.back());
    table.chop(1);
}

// A run of n different filler characters drawn at random.
QString remplissage(const QString& remplisseurs, int n) {
    // Characters are drawn without replacement, so a run never repeats a character. The run is
    // also never longer than the number of fillers.
    QString reste = remplisseurs;
    QString run;
    for (int i = 0; i < n && !reste.isEmpty(); ++i) {
        const int k = int(QRandomGenerator::global()->bounded(qint64(reste.size())));
        run.append(reste.at(k));
        reste.remove(k, 1);
    }
    return run;
}

int tirage(int min, int max) {
    // Both bounds are included; bounded's upper limit is exclusive, hence max + 1. When max is not
    // above min the result is min, so tirage(1, 0) gives 1.
    return max <= min ? min : int(QRandomGenerator::global()->bounded(min, max + 1));
}

// Filler never contains a key character, which is what lets Debrouiller strip it by keeping only
// the key's characters.
QString remplisseurs(const QString& cle) {
    QString r;
    for (QChar c : kAlphabet)
        if (!cle.contains(c))
            r.append(c);
    return r;
}
} // namespace

bool Brouilleur::CleValide(const QString& cle) {
    if (cle.size() != kTailleCle)
        return false;
    // A repeated character would occupy two table places, and indexOf would then return only the
    // first of them when decoding.
    QSet<QChar> vus;
    for (QChar c : cle) {
        if (!kAlphabet.contains(c) || vus.contains(c))
            return false;
        vus.insert(c);
    }
    return true;
}

QString Brouilleur::Brouiller(const QString& texte, const QString& cle, int minRemplissage,
                              int maxRemplissage) {
    if (!CleValide(cle))
        return QString();
    const QString autres = remplisseurs(cle);
    QString table = cle;
    // The leading run has at least minRemplissage + 1 characters: with the defaults, 1 to 5 before
    // the first code character and 0 to 4 after each one.
    QString resultat = remplissage(autres, tirage(minRemplissage + 1, maxRemplissage));
    const auto coder = [&](int demiOctet) {
        resultat.append(table.at(demiOctet & 15));
        tourner(table);
        resultat.append(remplissage(autres, tirage(minRemplissage, maxRemplissage - 1)));
    };
    // Example: byte 0x41 gives 1, written as key[1]; the table then turns, and 4 is written as the
    // turned table's [4], which is key[3].
    for (char o : Cp1252::encoder(texte)) {
        const int octet = static_cast<unsigned char>(o);
        coder(octet);
        coder(octet >> 4);
    }
    return resultat;
}

QString Brouilleur::Debrouiller(const QString& texte, const QString& cle) {
    const QString invalide(QChar(1));
    if (!CleValide(cle))
        return invalide;
    QString codes;
    for (QChar c : texte)
        if (cle.contains(c))
            codes.append(c);
    // A lost or extra code character breaks the pairing, and an odd count is the case that can be
    // detected here.
    if (codes.size() % 2 != 0)
        return invalide;
    QString table = cle;
    QByteArray octets;
    for (int i = 0; i < codes.size(); i += 2) {
        // The table turns exactly as it did in Brouiller, so a character's index in the table is
        // its half-byte value.
        const int bas = int(table.indexOf(codes.at(i)));
        tourner(table);
        const int haut = int(table.indexOf(codes.at(i + 1)));
        tourner(table);
        // The first character of each pair was the low half-byte, so the second is shifted up by
        // four.
        octets.append(char((haut << 4) | bas));
    }
    return Cp1252::decoder(octets);
}
