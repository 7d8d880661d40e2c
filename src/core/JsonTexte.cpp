/*
 * Writes JSON text into a byte array piece by piece, byte for byte as QJsonDocument::toJson would.
 * AjouterValeur dispatches on the value's type. ajouterConteneur lays out arrays and objects in
 * compact form (level -1) or indented form (four spaces per level). AjouterChaine writes UTF-8
 * directly unless the string holds a surrogate.
 */
#include "core/JsonTexte.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace JsonTexte {

namespace {

const char kChiffres[] = "0123456789abcdef";

// Any surrogate, paired or not, sends the whole string to Qt's writer, because the fast path
// encodes one UTF-16 unit at a time.
bool aDesSurrogates(QStringView texte) {
    for (const QChar c : texte)
        if (c.isSurrogate())
            return true;
    return false;
}

// Qt escapes an unpaired surrogate where UTF-8 has no form for it: its own writer decides.
void ajouterParQt(QByteArray& sortie, QStringView texte) {
    // A one-element array written compactly is ["..."]; slicing off its first and last bytes
    // leaves the quoted, escaped string.
    const QByteArray json =
        QJsonDocument(QJsonArray{texte.toString()}).toJson(QJsonDocument::Compact);
    sortie += QByteArrayView(json).sliced(1, json.size() - 2);
}

template <typename Conteneur, typename Element>
void ajouterConteneur(QByteArray& sortie, const Conteneur& c, int niveau, char ouvrant,
                      char fermant, Element element) {
    // Any negative level is compact: the inner level stays -1, so AjouterRetrait writes nothing
    // and no newline appears.
    const bool compact = niveau < 0;
    sortie += ouvrant;
    if (!compact)
        sortie += '\n';
    const int interieur = compact ? -1 : niveau + 1;
    // Counts down the elements left, so a comma follows every element but the last; the last is
    // followed by a newline only in indented form.
    qsizetype reste = c.size();
    for (auto it = c.begin(); it != c.end(); ++it) {
        AjouterRetrait(sortie, interieur);
        element(it, interieur);
        if (--reste > 0)
            sortie += compact ? QByteArrayView(",") : QByteArrayView(",\n");
        else if (!compact)
            sortie += '\n';
    }
    // An empty indented container at level 1 comes out as "[", a newline, four spaces, "]".
    AjouterRetrait(sortie, niveau);
    sortie += fermant;
}

} // namespace

void AjouterRetrait(QByteArray& sortie, int niveau) {
    if (niveau > 0)
        sortie.append(4 * niveau, ' ');
}

void AjouterChaine(QByteArray& sortie, QStringView texte) {
    if (aDesSurrogates(texte)) {
        ajouterParQt(sortie, texte);
        return;
    }
    // At most six bytes a character (\u00XX), written in place, then cut to what was written.
    const qsizetype debut = sortie.size();
    sortie.resize(debut + 6 * texte.size() + 2);
    char* p = sortie.data() + debut;
    *p++ = '"';
    for (const QChar qc : texte) {
        const char16_t u = qc.unicode();
        // Encodes the unit as UTF-8: U+00E9 gives 0xc3 0xa9, and U+20AC takes three bytes.
        if (u >= 0x800) {
            *p++ = char(0xe0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3f));
            *p++ = char(0x80 | (u & 0x3f));
        } else if (u >= 0x80) {
            *p++ = char(0xc0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3f));
        } else if (u >= 0x20 && u != '"' && u != '\\') {
            *p++ = char(u);
        } else {
            *p++ = '\\';
            switch (u) {
            case '"':
            case '\\':
                *p++ = char(u);
                break;
            case 0x8:
                *p++ = 'b';
                break;
            case 0xc:
                *p++ = 'f';
                break;
            case 0xa:
                *p++ = 'n';
                break;
            case 0xd:
                *p++ = 'r';
                break;
            case 0x9:
                *p++ = 't';
                break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = kChiffres[u >> 4];
                *p++ = kChiffres[u & 0xf];
            }
        }
    }
    *p++ = '"';
    sortie.truncate(p - sortie.constData());
}

void AjouterEntier(QByteArray& sortie, qint64 valeur) {
    char chiffres[24];
    char* fin = chiffres + sizeof chiffres;
    char* p = fin;
    // Takes the magnitude in unsigned arithmetic, so the lowest qint64, whose magnitude has no
    // qint64 form, still prints right. Its 19 digits and a sign fit in 24 bytes.
    quint64 n = valeur < 0 ? 0 - quint64(valeur) : quint64(valeur);
    // Digits fill the buffer backwards from its end: -305 leaves "-305" at its tail.
    do {
        *--p = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (valeur < 0)
        *--p = '-';
    sortie.append(p, fin - p);
}

void AjouterValeur(QByteArray& sortie, const QJsonValue& valeur, int niveau) {
    switch (valeur.type()) {
    case QJsonValue::Bool:
        sortie += valeur.toBool() ? QByteArrayView("true") : QByteArrayView("false");
        return;
    case QJsonValue::Double: {
        // QJsonValue keeps an integer or a double; Qt writes each its own way.
        const QCborValue nombre = QCborValue::fromJsonValue(valeur);
        if (nombre.isInteger()) {
            AjouterEntier(sortie, nombre.toInteger());
            return;
        }
        const double d = nombre.toDouble();
        // Infinity and NaN have no JSON form and are written as null.
        if (std::isfinite(d))
            sortie += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        else
            sortie += "null";
        return;
    }
    case QJsonValue::String:
        AjouterChaine(sortie, valeur.toString());
        return;
    case QJsonValue::Array: {
        const QJsonArray a = valeur.toArray();
        ajouterConteneur(
            sortie, a, niveau, '[', ']',
            [&sortie](QJsonArray::const_iterator it, int n) { AjouterValeur(sortie, *it, n); });
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject o = valeur.toObject();
        ajouterConteneur(sortie, o, niveau, '{', '}',
                         [&sortie](QJsonObject::const_iterator it, int n) {
                             AjouterChaine(sortie, it.key());
                             // Only the indented form puts a space after the colon.
                             sortie += n < 0 ? QByteArrayView(":") : QByteArrayView(": ");
                             AjouterValeur(sortie, it.value(), n);
                         });
        return;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        // Null and Undefined fall through to the null written after the switch.
        break;
    }
    sortie += "null";
}

QByteArray Compact(const QJsonValue& valeur) {
    QByteArray sortie;
    AjouterValeur(sortie, valeur, -1);
    return sortie;
}

} // namespace JsonTexte
