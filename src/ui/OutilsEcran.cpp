/*
 * Converts an editor's rich text to and from RTF, moves items in a tree list, and sets how Tab
 * behaves in multi-line edits. The RTF writer walks the document's blocks and fragments. It
 * collects font families into a table as it meets them, so the header can only be built after the
 * body. The reader rebuilds a document from the runs that LireRtf returns. It defers each
 * paragraph end until more text follows, so the document does not end with an empty block.
 */
#include "ui/OutilsEcran.h"

#include "core/StrMan.h"
#include "platform/Cp1252.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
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

    // Each block ends with \par, whose last instance the reader drops again, so writing then
    // reading keeps the number of blocks.
    QString rtf() {
        QString corps;
        for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it)
                corps += fragment(it.fragment());
            corps += QStringLiteral("\\par\r\n");
        }
        // The font table is opened here and filled from m_polices, which the body has just
        // populated; it is closed in the return.
        QString tete = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl");
        for (qsizetype i = 0; i < m_polices.size(); ++i)
            tete += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(echapperRtf(m_polices.at(i)));
        return tete + QStringLiteral("}\r\n\\viewkind4\\uc1\\pard") + corps + QLatin1Char('}');
    }

private:
    const QTextDocument& m_doc;
    QStringList m_polices;

    // The index returned is the \fN number. A family already seen reuses its entry, so each family
    // appears once in the table.
    int police(const QString& famille) {
        const qsizetype i = m_polices.indexOf(famille);
        if (i >= 0)
            return int(i);
        m_polices.append(famille);
        return int(m_polices.size() - 1);
    }

    QString fragment(const QTextFragment& f) {
        const QTextCharFormat format = f.charFormat();
        const QFont defaut = m_doc.defaultFont();
        const QString famille =
            format.font().family().isEmpty() ? defaut.family() : format.font().family();
        const qreal points =
            format.fontPointSize() > 0 ? format.fontPointSize() : defaut.pointSizeF();
        // RTF sizes are in half-points: a fragment at 10.5 pt gives \fs21. A fragment with no size
        // of its own takes the document's default font size.
        QString r = QStringLiteral("{\\f%1\\fs%2").arg(police(famille)).arg(qRound(points * 2));
        if (format.fontWeight() >= QFont::Bold)
            r += QStringLiteral("\\b");
        if (format.fontItalic())
            r += QStringLiteral("\\i");
        if (format.fontUnderline())
            r += QStringLiteral("\\ul");
        return r + QLatin1Char(' ') + echapperRtf(f.text()) + QLatin1Char('}');
    }
};

// --- RTF reader ---------------------------------------------------------------------------------

// Replaces the document's content by the runs of the RTF text, each paragraph end opening a new
// block; the last one closes the last line.
void rtfVersDocument(const QString& rtf, QTextDocument& document) {
    document.clear();
    QTextCursor curseur(&document);
    int paragraphes = 0;
    // Paragraph ends are only counted here. Blocks are inserted when the next text run arrives, so
    // consecutive ends give empty lines between the runs.
    for (const TSegmentRtf& s : LireRtf(rtf)) {
        if (s.finParagraphe) {
            ++paragraphes;
            continue;
        }
        for (; paragraphes > 0; --paragraphes)
            curseur.insertBlock();
        QTextCharFormat f;
        f.setFontWeight(s.gras ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italique);
        f.setFontUnderline(s.souligne);
        if (s.demiPoints > 0)
            f.setFontPointSize(s.demiPoints / 2.0);
        if (!s.police.isEmpty())
            f.setFontFamilies(QStringList{s.police});
        if (!s.couleur.isEmpty())
            f.setForeground(QColor(s.couleur));
        curseur.insertText(s.texte, f);
    }
    // Keeps all but one pending end. For "a", \par, \par, "b", \par, "b" gets two blocks before
    // it, and the final \par adds none.
    for (; paragraphes > 1; --paragraphes)
        curseur.insertBlock();
}

} // namespace

QString RtfVersChaine(const QTextEdit* editeur) {
    // A null editor and an empty document both give an empty string, not an RTF text with no
    // content.
    if (!editeur || editeur->document()->isEmpty())
        return QString();
    return TEcrivainRtf(*editeur->document()).rtf();
}

void ChaineVersRtf(QTextEdit* editeur, const QString& texte) {
    if (!editeur)
        return;
    if (EstRtf(texte))
        rtfVersDocument(texte, *editeur->document());
    else
        editeur->setPlainText(texte);
}

// --- Lists and screen ---------------------------------------------------------------------------

namespace {
bool deplacer(QTreeWidget* liste, int sens) {
    // Prefers the current item when it is selected; otherwise it uses the first selected item.
    // Only top-level items are moved.
    QTreeWidgetItem* element = liste ? liste->currentItem() : nullptr;
    if (element && !element->isSelected())
        element = nullptr;
    if (!element && liste && !liste->selectedItems().isEmpty())
        element = liste->selectedItems().first();
    const int n = liste ? liste->topLevelItemCount() : 0;
    const int i = element ? liste->indexOfTopLevelItem(element) : -1;
    // With 3 items and the last one selected (i=2), moving down gives i+sens=3, which is not below
    // n, so the function beeps and nothing changes.
    if (n < 2 || i < 0 || i + sens < 0 || i + sens >= n) {
        QApplication::beep();
        return false;
    }
    // Takes the item out and inserts it again, so the same object keeps its children and data. Its
    // selection is then restored.
    liste->takeTopLevelItem(i);
    liste->insertTopLevelItem(i + sens, element);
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
    // A null screen or a reported depth of 0 falls back to 8.
    return ecran && ecran->depth() > 0 ? ecran->depth() : 8;
}

QPushButton* BoutonNomme(QWidget* parent, const QString& nom, const QString& texte) {
    auto* b = new QPushButton(texte, parent);
    b->setObjectName(nom);
    return b;
}

namespace {
template <class Edition> void tabulationEntreChamps(QWidget* racine) {
    QList<Edition*> champs = racine->findChildren<Edition*>();
    // findChildren does not include the widget itself, so the widget is added when it is an edit
    // of this type.
    if (auto* e = qobject_cast<Edition*>(racine))
        champs << e;
    for (Edition* e : std::as_const(champs))
        e->setTabChangesFocus(true);
}
} // namespace

void TabulationEntreChamps(QWidget* racine) {
    if (!racine)
        return;
    // QPlainTextEdit does not derive from QTextEdit, so each kind needs its own pass.
    tabulationEntreChamps<QPlainTextEdit>(racine);
    tabulationEntreChamps<QTextEdit>(racine);
}
