/*
 * Runs the dialog that edits the text configuring access to the DMP: the structure, the doctor and
 * four coded choices. The constructor builds the widgets, fills the combo boxes from code-list
 * files, creates the DMP helper and reads the local description of the PDF template. The card
 * button reads the practitioner's card into a temporary ini file and lists its situations on an
 * overlay panel; picking one fills the fields. The test and template buttons push the fields' text
 * into the helper. The template download goes on in FinAppel, which the helper calls at the end of
 * each call. EditerConfigurationDMP gives back the new text only when the user saves.
 */
#include "gateways/ConfigDMP.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "platform/ClientDMP.h"
#include "platform/Disposition.h"
#include "platform/FichierIni.h"
#include "platform/FichiersPrives.h"
#include "settings/COptionEx.h"
#include "ui/CodePorteur.h"
#include "ui/OutilsEcran.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cstring>

namespace {

const QString kTitreTest = QStringLiteral("Résultat du test");
const QString kTitreModele = QStringLiteral("Modèle PDF");
const QString kTitreErreur = QStringLiteral("Erreur");
// Transaction names: set as ActionDemandee and compared with the helper's Transaction in FinAppel
// to tell which call has just ended.
const QString kVerification = QStringLiteral("TD1_5_PDF_CheckForUpdate");
const QString kTelechargement = QStringLiteral("TD1_5_PDF_Download");
// Item data roles written by LireCarte and read by the situation delegate.
constexpr int kRoleNom = Qt::UserRole;
constexpr int kRoleStructure = Qt::UserRole + 1;

// The hourglass for the time of a call.
class TSablier {
public:
    // Scoped wait cursor: the destructor restores the cursor on every exit path, including early
    // returns.
    TSablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSablier() { QApplication::restoreOverrideCursor(); }
};

// A box shown in the middle of a call: the ordinary cursor while it is up.
void Message(QWidget* proprietaire, const QString& texte, const QString& titre, int drapeaux) {
    // Qt override cursors stack, so one restore undoes one set; the wait cursor is put back after
    // the box closes only if one was active.
    const bool sablier = QApplication::overrideCursor() != nullptr;
    if (sablier)
        QApplication::restoreOverrideCursor();
    MessageApp(proprietaire, texte, titre, drapeaux);
    if (sablier)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Image 75 of the shared list: a practitioner.
QPixmap imagePraticien() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    // Draws the 16 by 16 practitioner icon at run time: a head, a body and a white cross.
    QPainter pt(&p);
    pt.setRenderHint(QPainter::Antialiasing);
    pt.setPen(Qt::NoPen);
    pt.setBrush(QColor(40, 90, 160));
    pt.drawEllipse(5, 1, 6, 6);
    pt.drawRoundedRect(2, 8, 12, 8, 3, 3);
    pt.setBrush(Qt::white);
    pt.drawRect(7, 10, 2, 5);
    pt.drawRect(5, 12, 6, 2);
    return p;
}

// A situation of the card: the holder in bold, the structure below, beside the blue band.
class TDelegueSituation : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Fixed 51-pixel rows, tall enough for the two 16-pixel text lines at offsets 4 and 19
        // plus margins.
        return QSize(option.rect.width(), 51);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect rc = option.rect;
        p->save();
        // Clipping keeps the band and the elided text inside the row.
        p->setClipRect(rc);
        const bool choisi = option.state & QStyle::State_Selected;
        p->fillRect(rc, choisi ? option.palette.highlight() : option.palette.base());
        // Layout of a row: a 22-pixel tinted band on the left, the icon 3 pixels in, and the text
        // starting 28 pixels in.
        p->fillRect(QRect(rc.left(), rc.top(), 22, rc.height()), QColor(197, 217, 238));
        // Static, so the icon is drawn once and shared by every later paint.
        static const QPixmap image = imagePraticien();
        p->drawPixmap(rc.left() + 3, rc.top() + 4, image);
        const QColor encre = choisi ? option.palette.highlightedText().color() : QColor(Qt::black);
        const auto ligne = [&](int y, const QString& texte, bool gras) {
            QFont f = option.font;
            f.setPointSize(10);
            f.setBold(gras);
            p->setFont(f);
            p->setPen(encre);
            const QRect zone(rc.left() + 28, rc.top() + y, rc.width() - 30, 16);
            // Text is elided at the right to the zone width, so a long structure name ends in an
            // ellipsis instead of overflowing.
            p->drawText(zone, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                        QFontMetrics(f).elidedText(texte, Qt::ElideRight, zone.width()));
        };
        ligne(4, index.data(kRoleNom).toString(), true);
        ligne(19, index.data(kRoleStructure).toString(), false);
        // Matches save(), so the font, pen and clip set here do not leak into the view's other
        // painting.
        p->restore();
    }
};

QLineEdit* champ(QWidget* parent, const char* nom) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nom));
    return e;
}

QComboBox* liste(QWidget* parent, const char* nom) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(nom));
    // Combos are sized to about 30 characters rather than to their longest code label.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(30);
    return c;
}

QPushButton* bouton(QWidget* parent, const char* nom, const QString& texte) {
    QPushButton* b = BoutonNomme(parent, QLatin1String(nom), texte);
    // Not an auto-default button, so Enter in a field does not press whichever button last had
    // focus.
    b->setAutoDefault(false);
    return b;
}

QString lireIni(const FichierIni::Contenu& c, const QString& section, const QString& cle) {
    QString v;
    // A missing section or key gives an empty string.
    return FichierIni::lire(c, section, cle, v) ? v : QString();
}

} // namespace

const QString TFConfigDMP::kIdentifiantTest = QStringLiteral("0123456789012345678901");

// Order matters: the combos must exist before ChargerListes fills them, and the helper is created
// and hooked to FinAppel before any button can use it.
TFConfigDMP::TFConfigDMP(TContexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    Construire();
    ChargerListes();
    m_helper =
        std::make_unique<TavDMPHelper>(m_ctx.Connexion(), m_ctx.LocaleOption().GetTempPath());
    m_helper->Initialiser();
    m_helper->DefinirFinAppel([this](TavDMPHelper& h) { FinAppel(h); });
    const QString ini = JoindreChemin(DossierModele(), QStringLiteral("asipPDF.ini"));
    QFile f(CheminLocal(ini));
    // The template description is read only when a server folder is set; otherwise m_modeleLocal
    // stays empty.
    if (!DossierModele().isEmpty() && f.open(QIODevice::ReadOnly))
        m_modeleLocal.texte = FichierIni::decoder(f.readAll()).lignes.join(QLatin1String("\r\n"));
}

TFConfigDMP::~TFConfigDMP() = default;

void TFConfigDMP::Construire() {
    setObjectName(QStringLiteral("TFConfigDMP"));
    setWindowTitle(QStringLiteral("DMP - Configuration"));
    auto* titre = new QLabel(QStringLiteral("Configuration de l'accès au DMP"), this);
    titre->setObjectName(QStringLiteral("lblTitre"));
    QFont ft = titre->font();
    ft.setPointSize(ft.pointSize() + 4);
    ft.setBold(true);
    titre->setFont(ft);

    auto* structure = new QGroupBox(QStringLiteral("Structure"), this);
    m_structIdNat = champ(structure, "edtStructIdNat");
    m_structName = champ(structure, "edtStructName");
    m_secteur = liste(structure, "cbSecteurActivite");
    auto* fs = new QFormLayout(structure);
    fs->addRow(QStringLiteral("N° national de structure"), m_structIdNat);
    fs->addRow(QStringLiteral("Nom de la structure"), m_structName);
    fs->addRow(QStringLiteral("Secteur d'activité"), m_secteur);

    auto* medecin = new QGroupBox(QStringLiteral("Médecin"), this);
    m_nom = champ(medecin, "edtNom");
    m_prenom = champ(medecin, "edtPrenom");
    m_psIdNat = champ(medecin, "edtPSIdNat");
    m_prefixe = champ(medecin, "edtPrefixe");
    m_pratique = liste(medecin, "cbPratique");
    m_profil = liste(medecin, "cbProfilPrincipal");
    m_profilDetaille = liste(medecin, "cbProfilDetaille");
    auto* fm = new QFormLayout(medecin);
    fm->addRow(QStringLiteral("Nom"), m_nom);
    fm->addRow(QStringLiteral("Prénom"), m_prenom);
    fm->addRow(QStringLiteral("N° national de praticien"), m_psIdNat);
    fm->addRow(QStringLiteral("Préfixe d'auteur"), m_prefixe);
    fm->addRow(QStringLiteral("Pratique"), m_pratique);
    fm->addRow(QStringLiteral("Profil principal"), m_profil);
    fm->addRow(QStringLiteral("Profil détaillé"), m_profilDetaille);

    m_cps = bouton(this, "btnCPS", QStringLiteral("Config. auto."));
    m_cps->setToolTip(QStringLiteral("Configuration avec praticien de la carte CPS"));
    m_tester = bouton(this, "BtTest", QStringLiteral("Tester"));
    m_modele = bouton(this, "BtGetTemplatePDF",
                      QStringLiteral("Télécharger le modèle de document à remettre au patient"));
    m_enregistrer = bouton(this, "BtSave", QStringLiteral("Enregistrer"));
    m_annuler = bouton(this, "BtCancel", QStringLiteral("Annuler"));
    auto* outils = new QHBoxLayout;
    outils->addWidget(m_cps);
    outils->addWidget(m_tester);
    outils->addStretch();
    auto* fin = new QHBoxLayout;
    fin->addWidget(m_modele);
    fin->addStretch();
    fin->addWidget(m_enregistrer);
    fin->addWidget(m_annuler);
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(titre);
    colonne->addWidget(structure);
    colonne->addWidget(medecin);
    colonne->addLayout(outils);
    colonne->addStretch();
    colonne->addLayout(fin);

    // The card's situations, over the fields while a choice is made.
    m_panneau = new QFrame(this);
    m_panneau->setObjectName(QStringLiteral("pnlSituation"));
    m_panneau->setFrameShape(QFrame::StyledPanel);
    m_panneau->setAutoFillBackground(true);
    auto* entete = new QLabel(QStringLiteral("SELECTION DE LA SITUATION"), m_panneau);
    entete->setObjectName(QStringLiteral("lblSituation"));
    QFont fe = entete->font();
    fe.setBold(true);
    entete->setFont(fe);
    m_fermer = bouton(m_panneau, "btnFermerSituation", QStringLiteral("X"));
    m_fermer->setFixedWidth(28);
    m_lecture = new QLabel(QStringLiteral("Lecture de la carte PS en cours..."), m_panneau);
    m_lecture->setObjectName(QStringLiteral("lblLectureCarte"));
    m_situations = new QListWidget(m_panneau);
    m_situations->setObjectName(QStringLiteral("lbSituations"));
    m_situations->setItemDelegate(new TDelegueSituation(m_situations));
    m_selectionner =
        bouton(m_panneau, "BtSelectSituation", QStringLiteral("Sélectionner cette situation"));
    auto* haut = new QHBoxLayout;
    haut->addWidget(entete, 1);
    haut->addWidget(m_fermer);
    auto* cp = new QVBoxLayout(m_panneau);
    cp->addLayout(haut);
    cp->addWidget(m_lecture);
    cp->addWidget(m_situations, 1);
    cp->addWidget(m_selectionner, 0, Qt::AlignRight);
    m_panneau->hide();

    connect(m_tester, &QPushButton::clicked, this, &TFConfigDMP::BtTestClick);
    connect(m_modele, &QPushButton::clicked, this, &TFConfigDMP::BtGetTemplatePDFClick);
    connect(m_cps, &QPushButton::clicked, this, &TFConfigDMP::btnCPSClick);
    connect(m_enregistrer, &QPushButton::clicked, this, &TFConfigDMP::BtSaveClick);
    connect(m_annuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_selectionner, &QPushButton::clicked, this, &TFConfigDMP::SelectionnerSituation);
    connect(m_fermer, &QPushButton::clicked, this, &TFConfigDMP::FermerSituation);
    connect(m_situations, &QListWidget::itemDoubleClicked, this,
            &TFConfigDMP::SelectionnerSituation);
    // Width fixed at 620; the height comes from the layout.
    resize(620, sizeHint().height());
}

void TFConfigDMP::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The overlay is recomputed on each resize, inset 20 px at the sides, 50 at the top and 60 at
    // the bottom. For example, a 620 by 400 dialog gives a 580 by 290 panel at (20, 50).
    m_panneau->setGeometry(rect().adjusted(20, 50, -20, -60));
}

// --- Code lists -------------------------------------------------------------------------------

void TFConfigDMP::ChargerListes() {
    // The code-list files are read from the current layout's data folder.
    const QString dossier = DispositionCourante().donnees;
    QStringList problemes;
    // A failed load only records its error text; the list is still used as far as it was loaded.
    const auto charger = [&](TCCodeList& l, const char* fichier, const char* prefixe) {
        QString erreur;
        if (!l.Charger(QDir(dossier).filePath(QLatin1String(fichier)), QLatin1String(prefixe),
                       erreur))
            problemes.append(erreur);
    };
    charger(m_secteurs, "ASIP-SANTE_healthcareFacilityTypeCode.jv", "1.2.250.1.71.4.2.4");
    charger(m_pratiques, "ASIP-SANTE_practiceSettingCode.jv", "1.2.250.1.213.1.1.4.9");
    charger(m_profils, "ASIP-SANTE_subjectRole.jv", "1.2.250.1.71.1.2.7");
    // The main-profile list is loaded twice from the same file, once for each prefix.
    charger(m_profils, "ASIP-SANTE_subjectRole.jv", "1.2.250.1.213.1.1.4.6");
    charger(m_profilsDetailles, "ASIP-SANTE_subjectRole.jv", "1.2.250.1.71.4.2.5");
    charger(m_carteSecteurs, "ASIP-SANTE_X02.tab", "1.2.250.1.71.1.2.26");
    charger(m_carteSpecialites, "ASIP-SANTE_X01.tab", "1.2.250.1.71.1.2.25");
    // An "NR" entry for "not filled in" is added to the detailed-profile list after loading.
    m_profilsDetailles.Ajouter(QStringLiteral("NR"), QStringLiteral("<non renseigné>"), QString());
    // The same file is read several times, so one missing file would otherwise be reported once
    // per call.
    problemes.removeDuplicates();
    Remplir(m_secteur, m_secteurs);
    Remplir(m_pratique, m_pratiques);
    Remplir(m_profil, m_profils);
    Remplir(m_profilDetaille, m_profilsDetailles);
    // Practice defaults to its first entry; the other combos stay empty after Remplir.
    if (m_pratique->count())
        m_pratique->setCurrentIndex(0);
    // Reported against the parent, since the dialog is not shown yet.
    if (!problemes.isEmpty())
        MessageApp(parentWidget(),
                   QStringLiteral("Les listes de codes du DMP sont incomplètes :\r\n") +
                       problemes.join(QLatin1String("\r\n")),
                   kTitreErreur, MsgFlag::Ok | MsgFlag::Avertissement);
}

void TFConfigDMP::Remplir(QComboBox* liste, const TCCodeList& codes) {
    liste->clear();
    // Entries are shown by label, with the code stored as item data for Choisi and Choisir.
    for (const TCCodeListItem* item : codes.ParLibelle())
        liste->addItem(item->libelle, item->code);
    // No choice is made until one is set, which Verifier checks on save.
    liste->setCurrentIndex(-1);
}

TCCodeListItem TFConfigDMP::Choisi(const QComboBox* liste, const TCCodeList& codes) const {
    const TCCodeListItem* item =
        liste->currentIndex() < 0 ? nullptr : codes.Trouver(liste->currentData().toString());
    return item ? *item : TCCodeListItem{};
}

void TFConfigDMP::Choisir(QComboBox* liste, const QString& code) {
    // findData gives -1 for an absent code, so an unknown or empty code clears the selection.
    liste->setCurrentIndex(liste->findData(code));
}

// --- Configuration text -------------------------------------------------------------------

void TFConfigDMP::ChargerConfiguration(const QString& texte) {
    const TConfigurationDMP c = TConfigurationDMP::Lire(texte);
    m_structName->setText(c.structName);
    m_structIdNat->setText(c.structIdNat);
    Choisir(m_secteur, c.secteurActivite.code);
    m_nom->setText(c.family);
    m_prenom->setText(c.given);
    m_psIdNat->setText(c.psIdNat);
    m_prefixe->setText(c.authorSpecialtyPrefix);
    // A text that names no practice keeps the first one, chosen when the dialog opened.
    if (!c.practiceSetting.code.isEmpty())
        Choisir(m_pratique, c.practiceSetting.code);
    // These two are set even when the text has no code, which clears them.
    Choisir(m_profil, c.subjectRole1.code);
    Choisir(m_profilDetaille, c.subjectRole2.code);
}

// Snapshot of the fields; Texte() turns it into the configuration text used by the test, the
// template request and the caller.
TConfigurationDMP TFConfigDMP::Champs() const {
    TConfigurationDMP c;
    c.structIdNat = m_structIdNat->text();
    c.structName = m_structName->text();
    c.secteurActivite = Choisi(m_secteur, m_secteurs);
    c.family = m_nom->text();
    c.given = m_prenom->text();
    c.psIdNat = m_psIdNat->text();
    c.authorSpecialtyPrefix = m_prefixe->text();
    c.practiceSetting = Choisi(m_pratique, m_pratiques);
    c.subjectRole1 = Choisi(m_profil, m_profils);
    c.subjectRole2 = Choisi(m_profilDetaille, m_profilsDetailles);
    return c;
}

QString TFConfigDMP::TexteConfiguration() const {
    return Champs().Texte();
}

// --- Access test and template ---------------------------------------------------------------

void TFConfigDMP::BtTestClick() {
    // The inner block ends the wait cursor before the result box appears.
    QString message, titre = kTitreTest;
    {
        TSablier sablier;
        // A fixed test patient identifier is used only for this access check.
        m_helper->IdentifiantPatient = kIdentifiantTest;
        m_helper->Configuration = TexteConfiguration();
        // The helper is re-initialised after the new configuration text is set.
        m_helper->Initialiser();
        if (!m_helper->VerifierCertificats()) {
            message = m_helper->Message;
        } else {
            // The outcome is read from the helper's Panne, Code and Message rather than from a
            // return value.
            m_helper->DmpExiste();
            const QString& code = m_helper->Code;
            if (!m_helper->Panne.isEmpty()) {
                message = m_helper->Panne;
            } else if (code == QLatin1String("NF") || code == QLatin1String("active")) {
                message = QStringLiteral("Bravo, votre poste de travail est parfaitement "
                                         "configuré pour accèder au DMP");
                titre = QStringLiteral("Succès");
            } else {
                message = code + QStringLiteral(" : ") + m_helper->Message;
            }
        }
    }
    // A title still equal to the test title means the check did not succeed, so a warning icon is
    // shown.
    MessageApp(this, message, titre,
               MsgFlag::Ok | (titre == kTitreTest ? MsgFlag::Avertissement : MsgFlag::Information));
}

void TFConfigDMP::BtGetTemplatePDFClick() {
    TSablier sablier;
    m_helper->Configuration = TexteConfiguration();
    m_helper->Initialiser();
    // This name lets FinAppel recognise the end of the version check.
    m_helper->ActionDemandee = kVerification;
    if (!m_helper->VerifierCertificats()) {
        Message(this, m_helper->Message, kTitreTest, MsgFlag::Ok | MsgFlag::Avertissement);
        return;
    }
    // When the call succeeds, the end-of-call hook runs FinAppel, which may start the download.
    m_helper->VerifierMiseAJourModele();
    // The client's refusals say nothing; a client that did not answer says why.
    if (!m_helper->Panne.isEmpty())
        Message(this, m_helper->Panne, kTitreModele, MsgFlag::Ok | MsgFlag::Avertissement);
}

QString TFConfigDMP::DossierModele() const {
    const QString serveur = m_ctx.Connexion().Params().ServerDir;
    // A blank ServerDir means no template folder; the constructor and FinAppel both skip template
    // work then.
    return serveur.trimmed().isEmpty() ? QString() : JoindreChemin(serveur, QStringLiteral("DMP"));
}

void TFConfigDMP::FinAppel(TavDMPHelper& h) {
    // Calls that did not end in "Success" are ignored here.
    if (h.Code != QLatin1String("Success") || DossierModele().isEmpty())
        return;
    if (h.Transaction == kVerification) {
        m_modeleDistant.texte = h.DonneesFormatees;
        // Versions are compared by update date only; equal dates mean no download.
        if (m_modeleDistant.DateMaj() == m_modeleLocal.DateMaj()) {
            Message(this, QStringLiteral("Vous disposez déjà de la dernière version du modèle"),
                    kTitreModele, MsgFlag::Ok | MsgFlag::Information);
            return;
        }
        // The folder is created before the download is asked to write into it.
        QDir().mkpath(CheminLocal(DossierModele()));
        h.AdresseTelechargement = m_modeleDistant.Url();
        h.FichierTelechargement =
            CheminLocal(JoindreChemin(DossierModele(), QStringLiteral("asipPDF.pdf")));
        h.ActionDemandee = kTelechargement;
        // A second call; its end comes back here and takes the kTelechargement branch.
        h.TelechargerModele();
    } else if (h.Transaction == kTelechargement) {
        FichierIni::Contenu c;
        // The text is split on LF and a trailing CR is dropped from each line; a final empty line
        // from a trailing newline is removed, so the file does not gain a blank line.
        c.lignes = m_modeleDistant.texte.split(QLatin1Char('\n'));
        for (QString& l : c.lignes)
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
        if (!c.lignes.isEmpty() && c.lignes.last().isEmpty())
            c.lignes.removeLast();
        // The server folder is shared: a link planted under the name is replaced, never
        // written through.
        QString raison;
        if (!FichiersPrives::EcrireParRemplacement(
                CheminLocal(JoindreChemin(DossierModele(), QStringLiteral("asipPDF.ini"))),
                FichierIni::encoder(c), raison)) {
            Message(this,
                    QStringLiteral("Impossible d'enregistrer la description du modèle : ") + raison,
                    kTitreErreur, MsgFlag::Ok | MsgFlag::Erreur);
            return;
        }
        // The local copy is updated only after the file was written, so a failed write keeps the
        // old date for the next comparison.
        m_modeleLocal = m_modeleDistant;
        Message(this, QStringLiteral("Une mise à jour a été téléchargée"), kTitreModele,
                MsgFlag::Ok | MsgFlag::Information);
    }
}

// --- The card --------------------------------------------------------------------------------

void TFConfigDMP::btnCPSClick() {
    TfCodePorteur saisie(QString(), this);
    if (saisie.exec() != QDialog::Accepted)
        return;
    QByteArray code = saisie.PrendreCode();
    // Only a 4-byte code leads to a card read; any other length does nothing.
    if (code.size() == 4)
        LireCarte(code);
    // The code buffer is zeroed after use, whether the card was read or not.
    std::memset(code.data(), 0, size_t(code.size()));
}

void TFConfigDMP::LireCarte(const QByteArray& code) {
    m_situations->clear();
    m_carte.clear();
    m_lecture->show();
    m_panneau->show();
    m_panneau->raise();
    // Lets the panel and its "reading" label paint before the blocking card read.
    QApplication::processEvents();
    const QString temporaire = m_ctx.LocaleOption().GetTempPath();
    // Without a temporary folder the panel is hidden with no message.
    if (temporaire.isEmpty()) {
        m_panneau->hide();
        return;
    }
    const QString fichier = CheminLocal(JoindreChemin(temporaire, QStringLiteral("cps.ini")));
    // A stale result from an earlier read is removed so it cannot be taken for this one.
    QFile::remove(fichier);
    QString erreur;
    bool lu;
    {
        TSablier sablier;
        lu = ClientDMP::CreerOutilCarte()->lire(code, fichier, erreur);
    }
    QFile f(fichier);
    if (f.open(QIODevice::ReadOnly)) {
        m_carte = FichierIni::decoder(f.readAll()).lignes.join(QLatin1String("\r\n"));
        f.close();
    }
    // The result names the practitioner: it does not stay on the station.
    QFile::remove(fichier);
    m_lecture->hide();
    if (!lu) {
        m_panneau->hide();
        MessageApp(this, erreur, kTitreErreur, MsgFlag::Ok | MsgFlag::Erreur);
        return;
    }
    FichierIni::Contenu c;
    c.lignes = m_carte.split(QLatin1String("\r\n"));
    // The situation count is clamped to 0 to 1000; for example "abc" gives 0 and 5000 gives 1000.
    const int n =
        qBound(0, lireIni(c, QStringLiteral("Situations"), QStringLiteral("count")).toInt(), 1000);
    const QString porteur = lireIni(c, QStringLiteral("Porteur"), QStringLiteral("NomPatronym")) +
                            QLatin1Char(' ') +
                            lireIni(c, QStringLiteral("Porteur"), QStringLiteral("Prenoms"));
    // Sections Situation_1 to Situation_n become rows 0 to n-1, the mapping SelectionnerSituation
    // relies on.
    for (int i = 1; i <= n; ++i) {
        const QString structure = lireIni(c, QStringLiteral("Situation_") + QString::number(i),
                                          QStringLiteral("StructRaisSoc"));
        auto* item = new QListWidgetItem(porteur + QLatin1String(" - ") + structure, m_situations);
        item->setData(kRoleNom, porteur);
        item->setData(kRoleStructure, structure);
    }
}

void TFConfigDMP::SelectionnerSituation() {
    const int ligne = m_situations->currentRow();
    if (ligne < 0)
        return;
    FichierIni::Contenu c;
    c.lignes = m_carte.split(QLatin1String("\r\n"));
    // Row 0 reads section "Situation_1".
    const QString situation = QStringLiteral("Situation_") + QString::number(ligne + 1);
    const auto lire = [&c](const QString& section, const char* cle) {
        return lireIni(c, section, QLatin1String(cle));
    };
    m_structName->setText(lire(situation, "StructRaisSoc"));
    m_structIdNat->setText(lire(situation, "IdStruct"));
    // The card's sector code is looked up in the card's sector table; when it is not found, the
    // sector combo is left as it was.
    if (const TCCodeListItem* s = m_carteSecteurs.Trouver(lire(situation, "StructSectActiv")))
        Choisir(m_secteur, s->libelle);
    m_nom->setText(lire(QStringLiteral("Porteur"), "NomPatronym"));
    m_prenom->setText(lire(QStringLiteral("Porteur"), "Prenoms"));
    m_psIdNat->setText(lire(QStringLiteral("PS"), "IdNatPS"));
    QString profession = lire(QStringLiteral("PS"), "CodeProfession").trimmed();
    // A card with no profession code selects SECRETARIAT_MEDICAL as the main profile.
    if (profession.isEmpty())
        profession = QStringLiteral("SECRETARIAT_MEDICAL");
    Choisir(m_profil, profession);
    // The detailed profile defaults to the first entry, which is replaced below if the card's
    // specialty is known.
    m_profilDetaille->setCurrentIndex(m_profilDetaille->count() ? 0 : -1);
    // The key is SpecQual, a dash, then NatureQual as an integer; for example "AB" and "02" give
    // "AB-2", and a non-numeric NatureQual gives 0.
    const QString specialite = lire(QStringLiteral("PS"), "SpecQual") + QLatin1Char('-') +
                               QString::number(lire(QStringLiteral("PS"), "NatureQual").toInt());
    if (const TCCodeListItem* s = m_carteSpecialites.Trouver(specialite))
        Choisir(m_profilDetaille, s->libelle);
    // Closing also clears the card text, so the card's content is not kept after the choice.
    FermerSituation();
}

void TFConfigDMP::FermerSituation() {
    m_situations->clear();
    m_carte.clear();
    m_panneau->hide();
}

// --- Saving -----------------------------------------------------------------------------------

bool TFConfigDMP::Verifier(QComboBox* liste, const QString& message) {
    // A combo with no choice is reported, gets the focus and blocks saving.
    if (liste->currentIndex() >= 0)
        return true;
    MessageApp(this, message, kTitreErreur, MsgFlag::Ok | MsgFlag::Erreur);
    liste->setFocus();
    return false;
}

void TFConfigDMP::BtSaveClick() {
    // Checks stop at the first empty combo; the dialog closes only when all four hold a choice.
    if (Verifier(m_secteur,
                 QStringLiteral("Veuillez indiquer le secteur d'activité de la structure")) &&
        Verifier(m_pratique, QStringLiteral("Veuillez indiquer la pratique du médecin")) &&
        Verifier(m_profil,
                 QStringLiteral("Veuillez indiquer le profil principal du médecin médecin")) &&
        Verifier(m_profilDetaille,
                 QStringLiteral("Veuillez indiquer le profil détaillé du médecin médecin")))
        accept();
}

bool EditerConfigurationDMP(QWidget* parent, TContexte& ctx, QString& texteConfiguration) {
    TFConfigDMP dlg(ctx, parent);
    // The fields are loaded before the dialog runs; the caller's text is replaced only on accept.
    dlg.ChargerConfiguration(texteConfiguration);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    texteConfiguration = dlg.TexteConfiguration();
    return true;
}
