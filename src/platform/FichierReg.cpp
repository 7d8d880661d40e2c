/*
 * Parses and writes registry export files. analyser decodes the bytes: a byte order mark selects
 * UTF-16 or UTF-8, anything else is read in the code page. Analyseur then reads the lines once
 * with a single cursor, m_index, which header reading, line parsing and hex continuation lines all
 * advance, and it builds a Document of sections and values. Any malformed line throws EPlateforme
 * with its line number. serialiser does the reverse, choosing for each value between quoted text
 * and hex lines and switching to UTF-16 when the code page cannot carry the text. lireChaine and
 * lireDword read typed values from their text form or from their hex forms.
 */
#include "platform/FichierReg.h"

#include "platform/Cp1252.h"
#include "platform/Exception.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace FichierReg;

namespace {

const QString kEnteteV5 = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kEnteteV4 = QStringLiteral("REGEDIT4");
const QLatin1String kFinLigne("\r\n");

// Always throws, naming the file, the 1-based line and the reason.
[[noreturn]] void illisible(const QString& fichier, int ligne, const QString& raison) {
    throw EPlateforme(QStringLiteral("Le fichier de registre %1 est illisible (ligne %2) : %3.")
                          .arg(fichier, QString::number(ligne), raison));
}

// A character that no text of a registry file may hold: NUL (also what an undecodable byte
// sequence becomes) or half of a surrogate pair.
int premierCaractereInvalide(const QString& ligne) {
    for (qsizetype i = 0; i < ligne.size(); ++i) {
        const QChar c = ligne.at(i);
        if (c.isNull() || c.isLowSurrogate())
            return int(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= ligne.size() || !ligne.at(i + 1).isLowSurrogate())
                return int(i);
            ++i;
        }
    }
    return -1;
}

// ConvertInvalidToNull turns bad sequences into NUL, which verifierCaracteres then rejects when
// the line is parsed. For an odd UTF-16 size, the line reported is the count of LF bytes plus one,
// which is the file's last line.
QString decoder(const QByteArray& octets, Encodage& encodage, const QString& fichier) {
    if (octets.startsWith("\xFF\xFE")) {
        encodage = Encodage::Utf16;
        if (octets.size() % 2 != 0)
            illisible(fichier, int(octets.count('\n')) + 1, QStringLiteral("texte UTF-16 tronqué"));
        QStringDecoder d(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInvalidToNull);
        return d.decode(octets.mid(2));
    }
    if (octets.startsWith("\xEF\xBB\xBF")) {
        encodage = Encodage::Utf8;
        QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInvalidToNull);
        return d.decode(octets.mid(3));
    }
    encodage = Encodage::Cp1252;
    return Cp1252::decoder(octets);
}

// An empty text passes; every caller checks emptiness or length separately.
bool estHex(const QString& t) {
    for (QChar c : t)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// m_index starts at -1 and every reader pre-increments it, so numero() always names the 1-based
// line being read.
class Analyseur {
public:
    Analyseur(const QString& texte, const QString& fichier)
        : m_fichier(fichier), m_lignes(texte.split(QLatin1Char('\n'))) {
        for (QString& l : m_lignes)
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
    }

    // A file of blank lines gives a Document with its encoding set but no header and no sections.
    // The loop resumes after any continuation lines that lireOctets consumed.
    Document executer(Encodage encodage) {
        m_doc.encodage = encodage;
        if (!lireEntete())
            return m_doc;
        while (++m_index < m_lignes.size())
            analyserLigne(m_lignes.at(m_index).trimmed());
        return m_doc;
    }

private:
    QString m_fichier;
    QStringList m_lignes;
    qsizetype m_index = -1;
    Document m_doc;

    int numero() const { return int(m_index) + 1; }
    [[noreturn]] void erreur(const QString& raison) const {
        illisible(m_fichier, numero(), raison);
    }

    void verifierCaracteres(const QString& ligne) const {
        if (premierCaractereInvalide(ligne) >= 0)
            erreur(QStringLiteral("caractère invalide"));
    }

    // False for a file that holds nothing but blank lines.
    bool lireEntete() {
        while (++m_index < m_lignes.size()) {
            const QString ligne = m_lignes.at(m_index).trimmed();
            if (ligne.isEmpty())
                continue;
            verifierCaracteres(ligne);
            // The header is matched without regard to case but stored in its standard spelling,
            // which serialiser then writes.
            if (ligne.compare(kEnteteV5, Qt::CaseInsensitive) == 0)
                m_doc.entete = kEnteteV5;
            else if (ligne.compare(kEnteteV4, Qt::CaseInsensitive) == 0)
                m_doc.entete = kEnteteV4;
            else
                erreur(QStringLiteral("en-tête inconnu"));
            return true;
        }
        return false;
    }

    void analyserLigne(const QString& ligne) {
        verifierCaracteres(ligne);
        // Characters are checked before comments are skipped, so a comment holding NUL also makes
        // the file unreadable.
        if (ligne.isEmpty() || ligne.startsWith(QLatin1Char(';')))
            return;
        if (ligne.startsWith(QLatin1Char('[')))
            analyserSection(ligne);
        else if (ligne.startsWith(QLatin1Char('"')) || ligne.startsWith(QLatin1Char('@')))
            analyserValeur(ligne);
        else
            erreur(QStringLiteral("ligne incompréhensible"));
    }

    // ']' must be the last character, though the path may contain others. Example:
    // "[-HKCU\Software]" gives a deletion of "HKCU\Software". The path is stored as written, with
    // its root in short form.
    void analyserSection(const QString& ligne) {
        const qsizetype fin = ligne.lastIndexOf(QLatin1Char(']'));
        if (fin < 0)
            erreur(QStringLiteral("crochet fermant manquant"));
        if (fin != ligne.size() - 1)
            erreur(QStringLiteral("caractères inattendus après la clé"));
        Section s;
        QString chemin = ligne.mid(1, fin - 1);
        if (chemin.startsWith(QLatin1Char('-'))) {
            s.suppression = true;
            chemin.remove(0, 1);
        }
        if (chemin.trimmed().isEmpty())
            erreur(QStringLiteral("nom de clé vide"));
        const QString racine = chemin.section(QLatin1Char('\\'), 0, 0);
        if (racineNormalisee(racine).isEmpty())
            erreur(QStringLiteral("racine de clé inconnue (%1)").arg(racine));
        s.chemin = chemin;
        m_doc.sections.append(s);
    }

    // Reads a quoted text from position p (on the opening quote); p ends after the closing one.
    QString lireTexteCite(const QString& ligne, qsizetype& p) const {
        QString texte;
        for (++p; p < ligne.size(); ++p) {
            const QChar c = ligne.at(p);
            if (c == QLatin1Char('"')) {
                ++p;
                return texte;
            }
            if (c == QLatin1Char('\\') && p + 1 < ligne.size() &&
                (ligne.at(p + 1) == QLatin1Char('\\') || ligne.at(p + 1) == QLatin1Char('"')))
                ++p;
            texte.append(ligne.at(p));
        }
        erreur(QStringLiteral("chaîne non terminée"));
    }

    static void sauterBlancs(const QString& ligne, qsizetype& p) {
        while (p < ligne.size() && ligne.at(p).isSpace())
            ++p;
    }

    // "@" names the default value with an empty name. A quoted empty name also gives an empty
    // name, and ligneValeur writes either one back as "@".
    void analyserValeur(const QString& ligne) {
        if (m_doc.sections.isEmpty())
            erreur(QStringLiteral("valeur en dehors de toute clé"));
        Valeur v;
        qsizetype p = 0;
        if (ligne.at(0) == QLatin1Char('@'))
            p = 1;
        else
            v.nom = lireTexteCite(ligne, p);
        sauterBlancs(ligne, p);
        if (p >= ligne.size() || ligne.at(p) != QLatin1Char('='))
            erreur(QStringLiteral("signe « = » attendu après le nom de la valeur"));
        ++p;
        sauterBlancs(ligne, p);
        analyserDonnee(ligne, p, v);
        m_doc.sections.last().valeurs.append(v);
    }

    // p is taken by value, so lireTexteCite moves only the local copy. A lone "-" marks the value
    // for deletion.
    void analyserDonnee(const QString& ligne, qsizetype p, Valeur& v) {
        const QString reste = ligne.mid(p);
        if (reste.startsWith(QLatin1Char('"'))) {
            v.type = Type::Chaine;
            v.chaine = lireTexteCite(ligne, p);
            if (!ligne.mid(p).trimmed().isEmpty())
                erreur(QStringLiteral("caractères inattendus après la valeur"));
        } else if (reste == QLatin1String("-")) {
            v.type = Type::Suppression;
        } else if (reste.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            analyserDword(reste.mid(6).trimmed(), v);
        } else if (reste.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            analyserHex(reste, v);
        } else {
            erreur(QStringLiteral("type de valeur inconnu"));
        }
    }

    // One to eight hex digits always fit in quint32: "dword:ffffffff" gives 4294967295.
    void analyserDword(const QString& texte, Valeur& v) {
        if (texte.isEmpty() || texte.size() > 8 || !estHex(texte))
            erreur(QStringLiteral("valeur dword incorrecte"));
        v.type = Type::Dword;
        v.dword = texte.toUInt(nullptr, 16);
    }

    void analyserHex(const QString& texte, Valeur& v) {
        // "hex(2):41,00" gives typeHex 2, and "hex:" gives -1. Whatever follows the colon goes to
        // lireOctets.
        static const QRegularExpression motif(
            QStringLiteral("^hex(?:\\(([0-9a-f]{1,8})\\))?:(.*)$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = motif.match(texte);
        if (!m.hasMatch())
            erreur(QStringLiteral("type de valeur inconnu"));
        v.type = Type::Hex;
        v.typeHex = m.captured(1).isEmpty() ? -1 : qint64(m.captured(1).toUInt(nullptr, 16));
        v.octets = lireOctets(m.captured(2));
    }

    // The bytes of a hex value, following the "\" continuation lines.
    QByteArray lireOctets(QString corps) {
        corps = corps.trimmed();
        while (corps.endsWith(QLatin1Char('\\'))) {
            corps.chop(1);
            if (++m_index >= m_lignes.size()) {
                m_index = m_lignes.size() - 1;
                erreur(QStringLiteral("valeur hexadécimale incomplète"));
            }
            verifierCaracteres(m_lignes.at(m_index));
            corps += m_lignes.at(m_index).trimmed();
        }
        QByteArray octets;
        if (corps.isEmpty())
            return octets;
        const QStringList elements = corps.split(QLatin1Char(','));
        for (qsizetype i = 0; i < elements.size(); ++i) {
            const QString e = elements.at(i).trimmed();
            // One final comma is allowed: "41,42," stops at the empty third element. A lone ","
            // fails because its empty first element has i == 0.
            if (e.isEmpty() && i == elements.size() - 1 && i > 0)
                break; // a final comma
            if (e.isEmpty() || e.size() > 2 || !estHex(e))
                erreur(QStringLiteral("valeur hexadécimale incorrecte"));
            octets.append(char(e.toUInt(nullptr, 16)));
        }
        return octets;
    }
};

// The inverse of lireTexteCite: only backslashes and quotes are escaped.
QString echapper(const QString& texte) {
    QString r;
    r.reserve(texte.size() + 2);
    r += QLatin1Char('"');
    for (QChar c : texte) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            r += QLatin1Char('\\');
        r += c;
    }
    r += QLatin1Char('"');
    return r;
}

// Texts that a quoted string cannot carry go out as hex(1), which Windows reads as a string.
bool chaineEcrivable(const QString& texte, Encodage encodage) {
    for (QChar c : texte) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull())
            return false;
        if (encodage == Encodage::Cp1252 && !Cp1252::representable(c))
            return false;
    }
    return premierCaractereInvalide(texte) < 0;
}

// Little-endian code units followed by a two-byte terminator: "A" gives 41 00 00 00.
QByteArray utf16AvecNul(const QString& texte) {
    QByteArray o;
    for (QChar c : texte) {
        o.append(char(c.unicode() & 0xFF));
        o.append(char(c.unicode() >> 8));
    }
    o.append(2, '\0');
    return o;
}

// Lines of bytes as regedit writes them: at most 80 characters, "\" at the end of a cut line.
QString texteHex(const QString& debut, qint64 typeHex, const QByteArray& octets) {
    QString ligne = debut + (typeHex < 0 ? QStringLiteral("hex:")
                                         : QStringLiteral("hex(%1):").arg(typeHex, 0, 16));
    QString texte;
    for (qsizetype i = 0; i < octets.size(); ++i) {
        QString element = QStringLiteral("%1").arg(uchar(octets.at(i)), 2, 16, QLatin1Char('0'));
        if (i + 1 < octets.size())
            element += QLatin1Char(',');
        if (ligne.size() + element.size() + 1 > 80) {
            texte += ligne + QLatin1Char('\\') + kFinLigne;
            ligne = QStringLiteral("  ");
        }
        ligne += element;
    }
    return texte + ligne;
}

QString ligneValeur(const Valeur& v, Encodage encodage) {
    const QString debut = (v.nom.isEmpty() ? QStringLiteral("@") : echapper(v.nom)) + u'=';
    switch (v.type) {
    case Type::Chaine:
        if (chaineEcrivable(v.chaine, encodage))
            return debut + echapper(v.chaine);
        return texteHex(debut, 1, utf16AvecNul(v.chaine));
    case Type::Dword:
        // Eight lower-case digits with zero padding: 255 gives dword:000000ff.
        return debut + QStringLiteral("dword:%1").arg(v.dword, 8, 16, QLatin1Char('0'));
    case Type::Hex:
        return texteHex(debut, v.typeHex, v.octets);
    case Type::Suppression:
        break;
    }
    return debut + u'-';
}

// A Utf16 document, and a Cp1252 one holding any unrepresentable character, are both written as
// UTF-16LE with a byte order mark.
QByteArray encoder(const QString& texte, Encodage encodage) {
    if (encodage == Encodage::Utf8)
        return QByteArray("\xEF\xBB\xBF") + texte.toUtf8();
    if (encodage == Encodage::Cp1252) {
        bool representable = true;
        for (QChar c : texte)
            representable = representable && Cp1252::representable(c);
        if (representable)
            return Cp1252::encoder(texte);
    }
    // A name that the code page cannot carry turns the file into UTF-16 rather than lose it.
    QStringEncoder e(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(e.encode(texte));
}

} // namespace

// Matches either the long or the short name without regard to case and returns the long one; an
// unknown root gives an empty text, which analyserSection rejects.
QString FichierReg::racineNormalisee(const QString& racine) {
    static const QList<QPair<QString, QString>> racines = {
        {QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("HKCU")},
        {QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKLM")},
        {QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKCR")},
        {QStringLiteral("HKEY_USERS"), QStringLiteral("HKU")},
        {QStringLiteral("HKEY_CURRENT_CONFIG"), QStringLiteral("HKCC")},
    };
    for (const auto& r : racines)
        if (racine.compare(r.first, Qt::CaseInsensitive) == 0 ||
            racine.compare(r.second, Qt::CaseInsensitive) == 0)
            return r.first;
    return QString();
}

QString FichierReg::normaliserChemin(const QString& chemin) {
    // Every lookup normalises the paths of the file's sections, which are nearly always in this
    // form already: they are then returned without being split.
    const QLatin1Char sep('\\');
    if (!chemin.startsWith(sep) && !chemin.endsWith(sep) && !chemin.contains(QLatin1String("\\\\")))
        return chemin;
    // Example: "\HKCU\\A\" gives "HKCU\A".
    return chemin.split(sep, Qt::SkipEmptyParts).join(sep);
}

Document FichierReg::analyser(const QByteArray& octets, const QString& fichier) {
    // Empty bytes give an empty Document instead of an error.
    if (octets.isEmpty())
        return Document();
    Encodage encodage;
    const QString texte = decoder(octets, encodage, fichier);
    return Analyseur(texte, fichier).executer(encodage);
}

QByteArray FichierReg::serialiser(const Document& document) {
    // The header is followed by one blank line, and each section by another.
    QString texte = document.entete + kFinLigne + kFinLigne;
    for (const Section& s : document.sections) {
        texte += QLatin1Char('[') + (s.suppression ? QStringLiteral("-") : QString()) + s.chemin +
                 QLatin1Char(']') + kFinLigne;
        for (const Valeur& v : s.valeurs)
            texte += ligneValeur(v, document.encodage) + kFinLigne;
        texte += kFinLigne;
    }
    return encoder(texte, document.encodage);
}

// hex(1) and hex(2) are read as UTF-16LE up to the first NUL code unit, and an odd last byte is
// ignored: 41 00 42 00 00 00 gives "AB".
bool FichierReg::lireChaine(const Valeur& valeur, QString& resultat) {
    if (valeur.type == Type::Chaine) {
        resultat = valeur.chaine;
        return true;
    }
    if (valeur.type != Type::Hex || (valeur.typeHex != 1 && valeur.typeHex != 2))
        return false;
    resultat.clear();
    for (qsizetype i = 0; i + 1 < valeur.octets.size(); i += 2) {
        const char16_t u =
            char16_t(uchar(valeur.octets.at(i)) | (uchar(valeur.octets.at(i + 1)) << 8));
        if (u == 0)
            break;
        resultat += QChar(u);
    }
    return true;
}

bool FichierReg::lireDword(const Valeur& valeur, quint32& resultat) {
    if (valeur.type == Type::Dword) {
        resultat = valeur.dword;
        return true;
    }
    // Only hex(4) with exactly four bytes is accepted, read little-endian: 78 56 34 12 gives
    // 0x12345678.
    if (valeur.type != Type::Hex || valeur.typeHex != 4 || valeur.octets.size() != 4)
        return false;
    resultat = 0;
    for (int i = 3; i >= 0; --i)
        resultat = (resultat << 8) | uchar(valeur.octets.at(i));
    return true;
}
