/*
 * Converts between a QTextDocument and RTF text, and adds helpers for editors, tree lists and the
 * screen. The writer walks the document's blocks and fragments and wraps each fragment in its own
 * RTF group, building a font table as it goes. The header is assembled last because that table is
 * only complete at the end. The reader is a character-by-character state machine with a stack of
 * group states. It holds text until the format changes and counts paragraph marks without
 * inserting them until more text arrives, so a trailing mark from the writer adds no empty block.
 * The list helpers move the selected top-level item one place up or down.
 */
#include "app/OutilsEcran.h"

#include "core/StrMan.h"
#include "platform/Cp1252.h"

#include <QApplication>
#include <QMap>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <vector>

// --- RTF writer ---------------------------------------------------------------------------------

namespace {

QString echapperRtf(const QString& texte) {
    QString r;
    for (const QChar c : texte) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            r += QLatin1Char('\\') + c;
        else if (u == '\t')
            r += QStringLiteral("\\tab ");
        else if (u == QChar::LineSeparator)
            r += QStringLiteral("\\line ");
        else if (u >= 32 && u < 128)
            r += c;
        else if (Cp1252::octet(c) >= 0)
            r += QStringLiteral("\\'%1").arg(Cp1252::octet(c), 2, 16, QLatin1Char('0'));
        else
            r += QStringLiteral("\\u%1?").arg(int(qint16(u)));
    }
    return r;
}

class TEcrivainRtf {
public:
    explicit TEcrivainRtf(const QTextDocument& d) : m_doc(d) {}

    // The body is written first because police() fills m_polices while fragments are written. The
    // font table in the header can only be emitted afterwards.
    QString rtf() {
        QString corps;
        for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it)
                corps += fragment(it.fragment());
            // Every block, including the last, ends with \par. The reader drops that final mark
            // again (see lire()).
            corps += QStringLiteral("\\par\r\n");
        }
        QString tete = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl");
        // A font's position in m_polices is its \f number, the same index police() returned when
        // the fragment used it.
        for (qsizetype i = 0; i < m_polices.size(); ++i)
            tete += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(echapperRtf(m_polices.at(i)));
        return tete + QStringLiteral("}\r\n\\viewkind4\\uc1\\pard") + corps + QLatin1Char('}');
    }

private:
    const QTextDocument& m_doc;
    QStringList m_polices;

    // Returns the existing index of a family, or appends it and returns the new last index.
    // Indices never change, so numbers already written stay correct.
    int police(const QString& famille) {
        const qsizetype i = m_polices.indexOf(famille);
        if (i >= 0)
            return int(i);
        m_polices.append(famille);
        return int(m_polices.size() - 1);
    }

    // The family falls back to the document's default font when the format has none. The size
    // falls back to the default point size when fontPointSize() is 0. \fs takes half points, so
    // 10.5 pt gives \fs21.
    QString fragment(const QTextFragment& f) {
        const QTextCharFormat format = f.charFormat();
        const QFont defaut = m_doc.defaultFont();
        const QString famille =
            format.font().family().isEmpty() ? defaut.family() : format.font().family();
        const qreal points =
            format.fontPointSize() > 0 ? format.fontPointSize() : defaut.pointSizeF();
        QString r = QStringLiteral("{\\f%1\\fs%2").arg(police(famille)).arg(qRound(points * 2));
        if (format.fontWeight() >= QFont::Bold)
            r += QStringLiteral("\\b");
        if (format.fontItalic())
            r += QStringLiteral("\\i");
        if (format.fontUnderline())
            r += QStringLiteral("\\ul");
        // The closing brace ends the group, so bold, italic or underline never carry into the next
        // fragment.
        return r + QLatin1Char(' ') + echapperRtf(f.text()) + QLatin1Char('}');
    }
};

// --- RTF reader ---------------------------------------------------------------------------------

class TLecteurRtfDocument {
public:
    // m_rtf is kept by reference, so the string must outlive the reader. The document is emptied
    // before reading, and the cursor starts at its beginning.
    TLecteurRtfDocument(const QString& rtf, QTextDocument& doc) : m_rtf(rtf), m_curseur(&doc) {
        doc.clear();
    }

    void lire() {
        // The base state guarantees that etat() always has an element. finGroupe() never pops it.
        m_pile.push_back(Etat());
        while (m_i < m_rtf.size())
            suivant();
        vider();
        // For "a\par b\par", one mark is pending at the end and nothing is added. For "a\par\par",
        // two are pending and one empty block is added.
        if (m_parEnAttente > 1) // the last paragraph mark closes the last line
            inserer(QString(), m_parEnAttente - 1);
    }

private:
    struct Etat {
        bool ignorer = false;
        bool tablePolices = false;
        bool gras = false, italique = false, souligne = false;
        int demiPoints = 0;
        int police = -1;
        int uc = 1;
    };

    const QString& m_rtf;
    QTextCursor m_curseur;
    qsizetype m_i = 0;
    std::vector<Etat> m_pile;
    // Maps font numbers to the names read from \fonttbl.
    QMap<int, QString> m_polices;
    // Collects a font name until its ';' is reached.
    QString m_nomPolice;
    QString m_texte; // text of the current format not inserted yet
    // Paragraph marks seen but not yet inserted. They are inserted only when further text arrives.
    int m_parEnAttente = 0;
    int m_aSauter = 0;

    Etat& etat() { return m_pile.back(); }

    // Size and family are set only when known. After \plain (demiPoints 0) or with a font number
    // missing from the table, the document's defaults apply.
    QTextCharFormat format() const {
        const Etat& e = m_pile.back();
        QTextCharFormat f;
        f.setFontWeight(e.gras ? QFont::Bold : QFont::Normal);
        f.setFontItalic(e.italique);
        f.setFontUnderline(e.souligne);
        if (e.demiPoints > 0)
            f.setFontPointSize(e.demiPoints / 2.0);
        if (m_polices.contains(e.police))
            f.setFontFamilies(QStringList{m_polices.value(e.police)});
        return f;
    }

    // New blocks are inserted before the text, so the text begins the new paragraph.
    void inserer(const QString& texte, int paragraphes) {
        for (int k = 0; k < paragraphes; ++k)
            m_curseur.insertBlock();
        if (!texte.isEmpty())
            m_curseur.insertText(texte, format());
    }

    // Inserts the pending text in the format in force before a change.
    void vider() {
        if (m_texte.isEmpty())
            return;
        inserer(m_texte, 0);
        m_texte.clear();
    }

    void emettre(const QString& s) {
        if (m_aSauter > 0) {
            --m_aSauter;
            return;
        }
        if (etat().ignorer)
            return;
        if (etat().tablePolices) {
            m_nomPolice += s;
            return;
        }
        if (m_parEnAttente > 0) {
            vider();
            inserer(QString(), m_parEnAttente);
            m_parEnAttente = 0;
        }
        m_texte += s;
    }

    // '{' copies the current state and stops any fallback skipping. ';' in the font table stores
    // the name under the current \f number. Raw CR and LF carry no meaning in RTF and are dropped.
    void suivant() {
        const QChar c = m_rtf[m_i++];
        if (c == QLatin1Char('{')) {
            m_pile.push_back(etat());
            m_aSauter = 0;
        } else if (c == QLatin1Char('}')) {
            finGroupe();
        } else if (c == QLatin1Char('\\')) {
            controle();
        } else if (c == QLatin1Char(';') && etat().tablePolices && !etat().ignorer) {
            m_polices.insert(etat().police, m_nomPolice.trimmed());
            m_nomPolice.clear();
        } else if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            emettre(QString(c));
        }
    }

    // The held text is inserted before the pop so it keeps the inner group's format. The base
    // state is never popped, so an extra '}' does no harm.
    void finGroupe() {
        vider();
        if (m_pile.size() > 1)
            m_pile.pop_back();
        m_aSauter = 0;
    }

    // A backslash at the very end of the input is ignored. An ASCII letter starts a control word.
    // Anything else is a one-character control symbol, and unknown symbols are dropped.
    void controle() {
        if (m_i >= m_rtf.size())
            return;
        const QChar c = m_rtf[m_i];
        if (c.isLetter() && c.unicode() < 128) {
            motDeControle();
            return;
        }
        ++m_i;
        switch (c.unicode()) {
        case '\\':
        case '{':
        case '}':
            emettre(QString(c));
            break;
        case '\'': {
            bool ok = false;
            // Reads up to two hex digits and clamps the position to the end of the input. Invalid
            // hex emits nothing.
            const uint octet = m_rtf.mid(m_i, 2).toUInt(&ok, 16);
            m_i = std::min(m_i + 2, m_rtf.size());
            if (ok)
                emettre(QString(Cp1252::caractere(static_cast<unsigned char>(octet))));
            break;
        }
        case '*':
            etat().ignorer = true;
            break;
        case '~':
            emettre(QString(QChar(0x00A0)));
            break;
        case '_':
            emettre(QStringLiteral("-"));
            break;
        // A backslash followed by a line break counts as \par.
        case '\r':
        case '\n':
            paragraphe();
            break;
        default:
            break;
        }
    }

    void paragraphe() {
        if (etat().ignorer || etat().tablePolices)
            return;
        vider();
        ++m_parEnAttente;
    }

    // Reads letters, then an optional '-' (only when a digit follows), then digits, then consumes
    // one delimiting space. "\fs24 x" gives "fs", 24, and the "x" is text. "\b0" turns bold off,
    // and a bare "\b" turns it on.
    void motDeControle() {
        const qsizetype debut = m_i;
        while (m_i < m_rtf.size() && m_rtf[m_i].isLetter() && m_rtf[m_i].unicode() < 128)
            ++m_i;
        const QString mot = m_rtf.mid(debut, m_i - debut);
        const qsizetype debutNombre = m_i;
        if (m_i + 1 < m_rtf.size() && m_rtf[m_i] == QLatin1Char('-') && m_rtf[m_i + 1].isDigit())
            ++m_i;
        while (m_i < m_rtf.size() && m_rtf[m_i].isDigit())
            ++m_i;
        bool aNombre = false;
        const int n = m_rtf.mid(debutNombre, m_i - debutNombre).toInt(&aNombre);
        if (m_i < m_rtf.size() && m_rtf[m_i] == QLatin1Char(' '))
            ++m_i;
        appliquer(mot, n, aNombre);
    }

    // Groups opened by these words are skipped entirely, including any nested groups, because they
    // inherit `ignorer`.
    static bool estDestinationIgnoree(const QString& mot) {
        static const QStringList destinations = {
            "colortbl",          "stylesheet",   "info",      "pict",     "header",
            "headerl",           "headerr",      "headerf",   "footer",   "footerl",
            "footerr",           "footerf",      "object",    "fldinst",  "listtable",
            "listoverridetable", "rsidtbl",      "generator", "xmlnstbl", "themedata",
            "datastore",         "latentstyles", "filetbl",   "revtbl"};
        return destinations.contains(mot);
    }

    // A format change first inserts the text written in the format before it.
    void changerFormat(const std::function<void(Etat&)>& changer) {
        vider();
        changer(etat());
    }

    // A word without a number, or with a non-zero number, switches a flag on. \fs and \f are used
    // only with a number. Inside the font table, \f sets the number of the next name instead of
    // changing the format.
    void appliquer(const QString& mot, int n, bool aNombre) {
        const bool actif = !aNombre || n != 0;
        if (mot == QLatin1String("fonttbl")) {
            etat().tablePolices = true;
        } else if (estDestinationIgnoree(mot)) {
            etat().ignorer = true;
        } else if (mot == QLatin1String("par")) {
            paragraphe();
        } else if (mot == QLatin1String("line")) {
            emettre(QString(QChar(QChar::LineSeparator)));
        } else if (mot == QLatin1String("tab")) {
            emettre(QStringLiteral("\t"));
        } else if (mot == QLatin1String("b")) {
            changerFormat([&](Etat& e) { e.gras = actif; });
        } else if (mot == QLatin1String("i")) {
            changerFormat([&](Etat& e) { e.italique = actif; });
        } else if (mot == QLatin1String("ul")) {
            changerFormat([&](Etat& e) { e.souligne = actif; });
        } else if (mot == QLatin1String("ulnone")) {
            changerFormat([&](Etat& e) { e.souligne = false; });
        } else if (mot == QLatin1String("fs") && aNombre) {
            changerFormat([&](Etat& e) { e.demiPoints = n; });
        } else if (mot == QLatin1String("f") && aNombre) {
            if (etat().tablePolices)
                etat().police = n;
            else
                changerFormat([&](Etat& e) { e.police = n; });
        } else if (mot == QLatin1String("plain")) {
            changerFormat([&](Etat& e) {
                e.gras = e.italique = e.souligne = false;
                e.demiPoints = 0;
            });
        } else if (mot == QLatin1String("uc") && aNombre) {
            etat().uc = n;
        } else if (mot == QLatin1String("u") && aNombre) {
            // Negative values wrap into 0..65535, so -3 gives 65533. The skip count is set after
            // emitting so the character itself is kept.
            emettre(QString(QChar(char16_t(n < 0 ? n + 65536 : n))));
            m_aSauter = etat().uc;
        } else {
            // Any other word, such as \pard or \viewkind, ends here. Words that are not named
            // characters are ignored.
            caractereNomme(mot);
        }
    }

    void caractereNomme(const QString& mot) {
        static const QMap<QString, QChar> caracteres = {
            {"emdash", QChar(0x2014)},    {"endash", QChar(0x2013)}, {"bullet", QChar(0x2022)},
            {"lquote", QChar(0x2018)},    {"rquote", QChar(0x2019)}, {"ldblquote", QChar(0x201C)},
            {"rdblquote", QChar(0x201D)}, {"emspace", QChar(' ')},   {"enspace", QChar(' ')}};
        const auto it = caracteres.constFind(mot);
        if (it != caracteres.constEnd())
            emettre(QString(*it));
    }
};

} // namespace

QString DocumentVersRtf(const QTextDocument& document) {
    return TEcrivainRtf(document).rtf();
}

void RtfVersDocument(const QString& rtf, QTextDocument& document) {
    TLecteurRtfDocument(rtf, document).lire();
}

QString RtfVersChaine(const QTextEdit* editeur) {
    // A missing editor or an empty document gives an empty string rather than an RTF skeleton.
    if (!editeur || editeur->document()->isEmpty())
        return QString();
    return DocumentVersRtf(*editeur->document());
}

void ChaineVersRtf(QTextEdit* editeur, const QString& texte) {
    if (!editeur)
        return;
    // Text that EstRtf() rejects replaces the content as plain text.
    if (EstRtf(texte))
        RtfVersDocument(texte, *editeur->document());
    else
        editeur->setPlainText(texte);
}

// --- Lists and screen ---------------------------------------------------------------------------

namespace {
// Uses the current item only if it is selected, and otherwise the first selected item. Only
// top-level items move. It beeps and returns false when there are fewer than two items, when
// nothing is selected, or when the move would leave the range: with 3 items, moving index 2 down
// gives 3, which is at least 3.
bool deplacer(QTreeWidget* liste, int sens) {
    QTreeWidgetItem* element = liste ? liste->currentItem() : nullptr;
    if (element && !element->isSelected())
        element = nullptr;
    if (!element && liste && !liste->selectedItems().isEmpty())
        element = liste->selectedItems().first();
    const int n = liste ? liste->topLevelItemCount() : 0;
    const int i = element ? liste->indexOfTopLevelItem(element) : -1;
    if (n < 2 || i < 0 || i + sens < 0 || i + sens >= n) {
        QApplication::beep();
        return false;
    }
    // After [A,B,C] loses B (index 1), inserting at 2 gives [A,C,B], which is one place down.
    liste->takeTopLevelItem(i);
    liste->insertTopLevelItem(i + sens, element);
    // The moved item is made current and selected again so that repeated moves keep acting on it.
    liste->setCurrentItem(element);
    element->setSelected(true);
    return true;
}
} // namespace

bool MonterElement(QTreeWidget* liste) {
    return deplacer(liste, -1);
}

bool DescendreElement(QTreeWidget* liste) {
    return deplacer(liste, +1);
}

int ProfondeurCouleurs() {
    const QScreen* ecran = QGuiApplication::primaryScreen();
    // Returns 8 when there is no primary screen or it reports a depth of 0 or less.
    return ecran && ecran->depth() > 0 ? ecran->depth() : 8;
}
