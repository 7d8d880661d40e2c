/*
 * Edits the current user's five heading styles and four entry colours, with a live preview of the
 * headings. Each level's style is kept in the data as a small RTF sample. majApercu forces each
 * sample to the size in its spin box, and HtmlDepuisRtf turns it into Qt rich text for
 * TPaintPreview. The font dialog replaces a level's sample with one rebuilt by rtfEnPolice. The
 * colour dialog writes into m_couleurs, which DefinirCouleur keeps in step with the swatches until
 * Recueillir copies it back into the data.
 */
#include "letters/OptPolicePlan.h"

#include "core/StrMan.h"
#include "settings/COption.h"
#include "users/CMedecin.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Indexed by level minus one: level 1 is entry 0, level 5 is entry 4. The same texts label the
// menu actions and the rows of spin boxes.
const char* const kLibellesNiveaux[TCPolicePlan::NombreNiveaux] = {
    "Titre (Niveau 1)", "Lignes de Niveau 2", "Lignes de Niveau 3", "Lignes de Niveau 4",
    "Lignes de Niveau 5 et plus"};
// Indexed by colour tag 0 to 3, in the same order as kNomsCouleurs and the data's Couleurs array.
const char* const kLibellesCouleurs[TCPolicePlan::NombreCouleurs] = {"Consultations", "Synthèses",
                                                                     "Antécédents", "Ordonnances"};
const char* const kNomsCouleurs[TCPolicePlan::NombreCouleurs] = {"Consult", "Synth", "Atcd",
                                                                 "Ordo"};

// Stored colours have red in the low byte.
QColor versQColor(int c) {
    // For example a stored 0x00FF00 unpacks to green 255 with red and blue 0, and 0x0000FF to pure
    // red.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
int depuisQColor(const QColor& c) {
    // The exact inverse of versQColor for components that fit in a byte, so a colour taken from
    // the dialog reads back unchanged.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// The RTF of a sample written again in one font (what the rich-text control gives back once
// the whole text is selected and formatted).
QString rtfEnPolice(const QString& texte, const QFont& police) {
    // The font table holds the single family as f0, and the code page and language are fixed.
    QString r = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0"
                               "\\fnil\\fcharset0 ") +
                police.family() + QStringLiteral(";}}\r\n\\viewkind4\\uc1\\pard");
    if (police.bold())
        r += QStringLiteral("\\b");
    if (police.italic())
        r += QStringLiteral("\\i");
    if (police.underline())
        r += QStringLiteral("\\ul");
    // RTF sizes are in half-points: a 12 pt font gives \fs24, followed by a space that ends the
    // control word before the text.
    r += QStringLiteral("\\f0\\fs") + QString::number(police.pointSize() * 2) + QLatin1Char(' ') +
         texte + QStringLiteral("\\par\r\n}");
    return r;
}
} // namespace

QString HtmlDepuisRtf(const QString& rtf) {
    QString html;
    const QList<TSegmentRtf> segments = LireRtf(rtf);
    for (int i = 0; i < segments.size(); ++i) {
        const TSegmentRtf& s = segments.at(i);
        if (s.finParagraphe) {
            // A paragraph end becomes a break only when more segments follow, so the usual
            // trailing \par adds no empty line at the bottom of the sample.
            if (i + 1 < segments.size())
                html += QStringLiteral("<br/>");
            continue;
        }
        QString style;
        if (!s.police.isEmpty())
            style += QStringLiteral("font-family:'") + s.police + QStringLiteral("';");
        // Sizes come in half-points and are halved as a real: 21 gives font-size:10.5pt. A size of
        // zero or less leaves the size to the document.
        if (s.demiPoints > 0)
            style += QStringLiteral("font-size:") + QString::number(s.demiPoints / 2.0) +
                     QStringLiteral("pt;");
        // The weight is always written, bold or not, so a span never takes its boldness from
        // around it.
        style += s.gras ? QStringLiteral("font-weight:700;") : QStringLiteral("font-weight:400;");
        if (s.italique)
            style += QStringLiteral("font-style:italic;");
        if (s.souligne)
            style += QStringLiteral("text-decoration:underline;");
        if (!s.couleur.isEmpty())
            style += QStringLiteral("color:") + s.couleur + QLatin1Char(';');
        // The text is escaped so characters such as < or & show as text instead of markup.
        html += QStringLiteral("<span style=\"") + style + QStringLiteral("\">") +
                s.texte.toHtmlEscaped() + QStringLiteral("</span>");
    }
    return html;
}

// --- TPaintPreview ---------------------------------------------------------------------------

TPaintPreview::TPaintPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaintPreview"));
    // Five rows of 32 pixels, one per level, plus a small margin: 168 pixels.
    setMinimumHeight(5 * 32 + 8);
    for (int i = 0; i < TCPolicePlan::NombreNiveaux; ++i) {
        // One document per level, owned by the widget as their parent. With no margin the text
        // starts right at the corner of its row.
        auto* d = new QTextDocument(this);
        d->setDocumentMargin(0);
        m_documents.append(d);
    }
}

void TPaintPreview::Definir(const QStringList& rtf) {
    // Only as many documents as both lists hold are set. Extra samples are ignored, and documents
    // beyond the list keep their previous text.
    for (int i = 0; i < m_documents.size() && i < rtf.size(); ++i)
        m_documents[i]->setHtml(HtmlDepuisRtf(rtf.at(i)));
    update();
}

const QTextDocument* TPaintPreview::Document(int i) const {
    // i must be a valid level index, 0 to NombreNiveaux - 1. The widget keeps ownership of the
    // document.
    return m_documents.at(i);
}

void TPaintPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xA6, 0xCA, 0xF0));
    for (int i = 0; i < m_documents.size(); ++i) {
        // Each level sits 32 pixels below the previous one and 15 pixels further right, ending 10
        // pixels short of the right edge. Level index 2 starts at (31, 65) and is width() - 41
        // wide.
        const QRect zone(i * 15 + 1, i * 32 + 1, width() - 10 - (i * 15 + 1), 32);
        // save and restore keep each translation from adding to the next row's.
        p.save();
        p.translate(zone.topLeft());
        // The width is set at each paint so the text wraps to the widget's current width.
        m_documents[i]->setTextWidth(zone.width());
        m_documents[i]->drawContents(&p, QRectF(0, 0, zone.width(), zone.height()));
        p.restore();
    }
}

// --- TfOptPolicePlan -------------------------------------------------------------------------

TfOptPolicePlan::TfOptPolicePlan(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCPolicePlan>(contexte, proprietaire) {
    auto* pile = new QVBoxLayout(Contenu());
    auto* barre = new QHBoxLayout;
    auto* format = new QToolButton(Contenu());
    format->setObjectName(QStringLiteral("tbChangerFormat"));
    format->setText(QStringLiteral("Changer Format"));
    format->setPopupMode(QToolButton::InstantPopup);
    // The style draws the menu arrow in the button's corner, over a text that fills the button:
    // room for the arrow on both sides keeps the centred text clear of it.
    format->setMinimumWidth(
        format->sizeHint().width() +
        2 * format->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, format));
    auto* menu = new QMenu(format);
    // Levels are numbered 1 to 5 here. The lambda captures n so each action opens the font dialog
    // on its own level.
    for (int n = 1; n <= TCPolicePlan::NombreNiveaux; ++n) {
        QAction* a = menu->addAction(QString::fromUtf8(kLibellesNiveaux[n - 1]));
        a->setObjectName(QStringLiteral("tbItemNiveau") + QString::number(n));
        a->setProperty("tag", n);
        connect(a, &QAction::triggered, this, [this, n] { tbItemNiveau1Click(n); });
    }
    format->setMenu(menu);
    barre->addWidget(format);
    barre->addStretch();
    pile->addLayout(barre);

    auto* niveaux = new QGroupBox(QStringLiteral("Styles des titres"), Contenu());
    auto* grille = new QGridLayout(niveaux);
    PaintPreview = new TPaintPreview(niveaux);
    grille->addWidget(PaintPreview, 0, 0, TCPolicePlan::NombreNiveaux, 1);
    grille->setColumnStretch(0, 1);
    // seTaille is indexed by level, 1 to 5, and its entry 0 stays null. Level n's label and spin
    // box go in grid row n - 1, beside the preview that spans all five rows.
    for (int n = 1; n <= TCPolicePlan::NombreNiveaux; ++n) {
        grille->addWidget(
            new QLabel(QString::fromUtf8(kLibellesNiveaux[n - 1]) + QStringLiteral(" : "), niveaux),
            n - 1, 1);
        seTaille[n] = new QSpinBox(niveaux);
        seTaille[n]->setObjectName(QStringLiteral("seTaille") + QString::number(n));
        // Sizes are limited to 5 to 72 points. Any change redraws the preview at once, before
        // anything is saved.
        seTaille[n]->setRange(5, 72);
        seTaille[n]->setSuffix(QStringLiteral(" pt"));
        grille->addWidget(seTaille[n], n - 1, 2);
        connect(seTaille[n], &QSpinBox::valueChanged, this, [this] { majApercu(); });
    }
    pile->addWidget(niveaux);

    auto* couleurs = new QGroupBox(QStringLiteral("Couleurs"), Contenu());
    auto* grilleCouleurs = new QGridLayout(couleurs);
    // The colour rows use tags 0 to 3, the index into m_couleurs, pnCouleur and the labels.
    for (int i = 0; i < TCPolicePlan::NombreCouleurs; ++i) {
        grilleCouleurs->addWidget(new QLabel(QString::fromUtf8(kLibellesCouleurs[i]), couleurs), i,
                                  0);
        pnCouleur[i] = new QFrame(couleurs);
        pnCouleur[i]->setObjectName(QStringLiteral("pnCoul") + QLatin1String(kNomsCouleurs[i]));
        pnCouleur[i]->setFrameShape(QFrame::Box);
        // The auto-filled background is what lets DefinirCouleur show the colour through the
        // palette's Window role.
        pnCouleur[i]->setAutoFillBackground(true);
        pnCouleur[i]->setMinimumSize(80, 20);
        grilleCouleurs->addWidget(pnCouleur[i], i, 1);
        auto* bouton = new QPushButton(QStringLiteral("..."), couleurs);
        bouton->setObjectName(QStringLiteral("bCoul") + QLatin1String(kNomsCouleurs[i]));
        bouton->setProperty("tag", i);
        bouton->setMaximumWidth(32);
        grilleCouleurs->addWidget(bouton, i, 2);
        connect(bouton, &QPushButton::clicked, this, [this, i] { bCoulConsultClick(i); });
    }
    grilleCouleurs->setColumnStretch(3, 1);
    pile->addWidget(couleurs);
    pile->addStretch();

    // Each spin box is bound to its level's size field, so sizes travel to and from the data
    // through the page's bindings. The RTF samples and the colours are handled by hand.
    Lier(seTaille[1], &TCPolicePlan::Taille1);
    Lier(seTaille[2], &TCPolicePlan::Taille2);
    Lier(seTaille[3], &TCPolicePlan::Taille3);
    Lier(seTaille[4], &TCPolicePlan::Taille4);
    Lier(seTaille[5], &TCPolicePlan::Taille5);
}

std::unique_ptr<TCPolicePlan> TfOptPolicePlan::CreerDonnees() {
    // Dereferences the current user, so one must be set. The heading styles belong to that user.
    return std::make_unique<TCPolicePlan>(*Contexte().UtilisateurCourant());
}

void TfOptPolicePlan::Afficher() {
    // Colours go through DefinirCouleur so that m_couleurs and each swatch's palette start equal
    // to the data.
    for (int i = 0; i < TCPolicePlan::NombreCouleurs; ++i)
        DefinirCouleur(i, Donnees().Couleurs[i]);
    majApercu();
}

void TfOptPolicePlan::majApercu() {
    // Built from the spin boxes and not from the data's sizes, so the preview follows unsaved size
    // changes. The data's RTF is only read here.
    QStringList rtf;
    for (int n = 1; n <= TCPolicePlan::NombreNiveaux; ++n)
        rtf.append(TCPolicePlan::ForcerTailleRtf(seTaille[n]->value(), Donnees().Rtf[n]));
    PaintPreview->Definir(rtf);
}

void TfOptPolicePlan::Recueillir() {
    // Each level's RTF is rewritten with the size held in the data, so the stored sample and the
    // stored size agree.
    for (int n = 1; n <= TCPolicePlan::NombreNiveaux; ++n)
        Donnees().Rtf[n] = TCPolicePlan::ForcerTailleRtf(Donnees().Taille(n), Donnees().Rtf[n]);
    // Colour edits live only in m_couleurs until this copy.
    for (int i = 0; i < TCPolicePlan::NombreCouleurs; ++i)
        Donnees().Couleurs[i] = m_couleurs[i];
}

void TfOptPolicePlan::tbItemNiveau1Click(int niveau) {
    // The dialog's starting font is built from the sample's runs. Attributes accumulate run by run
    // until the count of characters seen reaches two.
    const QList<TSegmentRtf> segments = LireRtf(Donnees().Rtf[niveau]);
    // The second character's format, as the rich-text control reports it.
    QFont actuelle;
    // Example: runs "A" then "bc" give vus 1, then 3, and the loop stops with the format of "bc".
    // A sample shorter than two characters keeps its last run's format. Paragraph ends and empty
    // runs count for nothing.
    int vus = 0;
    for (const TSegmentRtf& s : segments) {
        if (s.finParagraphe || s.texte.isEmpty())
            continue;
        vus += s.texte.size();
        if (!s.police.isEmpty())
            actuelle.setFamily(s.police);
        if (s.demiPoints > 0)
            actuelle.setPointSize(s.demiPoints / 2);
        actuelle.setBold(s.gras);
        actuelle.setItalic(s.italique);
        actuelle.setUnderline(s.souligne);
        if (vus >= 2)
            break;
    }
    bool ok = false;
    const QFont choisie = QFontDialog::getFont(&ok, actuelle, this);
    // Cancelling the dialog leaves the data, the sizes and the modified flag untouched.
    if (!ok)
        return;
    AppliquerPolice(niveau, choisie);
}

void TfOptPolicePlan::AppliquerPolice(int niveau, const QFont& police) {
    SetModifie(true);
    // The level's sample is replaced as a whole by the level's text written in the chosen font.
    Donnees().Rtf[niveau] = rtfEnPolice(TCPolicePlan::TexteNiveau(niveau), police);
    // Setting the spin box keeps the bound size in line with the new font. A changed value also
    // redraws through valueChanged, and the explicit majApercu covers an unchanged one.
    seTaille[niveau]->setValue(police.pointSize());
    majApercu();
}

void TfOptPolicePlan::bCoulConsultClick(int tag) {
    // The dialog opens on the colour being edited. Cancelling gives an invalid colour and changes
    // nothing.
    const QColor c = QColorDialog::getColor(versQColor(m_couleurs[tag]), this);
    if (!c.isValid())
        return;
    SetModifie(true);
    DefinirCouleur(tag, depuisQColor(c));
}

void TfOptPolicePlan::DefinirCouleur(int tag, int couleur) {
    // The value is stored before the swatch is painted, so Couleur and Recueillir read what is
    // shown.
    m_couleurs[tag] = couleur;
    QPalette p = pnCouleur[tag]->palette();
    p.setColor(QPalette::Window, versQColor(couleur));
    pnCouleur[tag]->setPalette(p);
}

int TfOptPolicePlan::Couleur(int tag) const {
    // Returns the colour being edited, which may differ from the data until Recueillir runs.
    return m_couleurs[tag];
}
