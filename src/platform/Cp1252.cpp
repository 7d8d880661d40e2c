/*
 * Converts between Windows-1252 bytes and Unicode, one character per byte. The table holds the
 * characters of bytes 0x80 to 0x9F. Every other byte stands for the code point of the same value,
 * so decoding is a lookup and encoding reverses it by searching the table.
 */
#include "platform/Cp1252.h"

namespace {
// 0x80..0x9F; 0 marks the five codes the code page leaves undefined (they map to C1 controls).
const char16_t kHaut[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

QChar Cp1252::caractere(unsigned char o) {
    if (o >= 0x80 && o <= 0x9F && kHaut[o - 0x80] != 0)
        return QChar(kHaut[o - 0x80]);
    return QChar(o);
}

int Cp1252::octet(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHaut[i] == u && u != 0)
            return 0x80 + i;
    // The five undefined bytes decode to the C1 control of the same value, so that control encodes
    // back to its byte: 0x81 gives U+0081, which gives 0x81.
    if (u >= 0x80 && u <= 0x9F && kHaut[u - 0x80] == 0)
        return u; // undefined codes round-trip
    return -1;
}

bool Cp1252::representable(QChar c) {
    return octet(c) >= 0;
}

bool Cp1252::texteRepresentable(const QString& texte) {
    for (const QChar c : texte)
        if (!representable(c))
            return false;
    return true;
}

QString Cp1252::decoder(const QByteArray& octets) {
    QString s;
    s.resize(octets.size());
    QChar* d = s.data();
    for (qsizetype i = 0; i < octets.size(); ++i)
        d[i] = caractere(static_cast<unsigned char>(octets[i]));
    return s;
}

QByteArray Cp1252::encoder(const QString& texte) {
    QByteArray b;
    b.reserve(texte.size());
    for (QChar c : texte) {
        const int o = octet(c);
        // '?' takes the place of each character with no byte, so the output keeps one byte per
        // character.
        b.append(o < 0 ? '?' : static_cast<char>(o));
    }
    return b;
}
