/*
 * Runs the user-management page: a group selector and a user list on the left, and a five-tab
 * editor for the selected user on the right. The constructor builds the widgets, lier binds most
 * edits to the edited user through Liaisons, and FormCreate loads the users, groups, gateways and
 * card reader before emptying the editor. Selecting a row fills the editor through ChampsToScreen,
 * with m_remplissage set so that filling never marks the page modified. Valider writes the screen
 * back through ScreenToChamps, then saves the user with its rights and the queued gateway-login
 * deletions in one ExecuterUnite call. For the system group only the Accès tab shows, where a
 * password is changed.
 */
#include "users/UserGestion.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "core/Messages.h"
#include "core/Secret.h"
#include "core/StrMan.h"
#include "gateways/CInterfaces.h"
#include "gateways/TavDMPHelper.h"
#include "references/CReferences.h"
#include "settings/COption.h"
#include "ui/Liaisons.h"
#include "ui/OutilsEcran.h"
#include "ui/caGroupeSelect.h"
#include "users/CMotDePasse.h"
#include "users/CUserDat.h"
#include "users/LectureCPS.h"
#include "users/api_lec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Place name passed to ExecuterUnite and ErreurApp for every error raised while validating a user.
const QString kValider = QStringLiteral("TfUserGestion.Valider");
// Caption of a telephone link when the global options give no type for its slot; the link's code
// is then 0.
const QString kSansType = QStringLiteral("?? Téléphone ");
const QString kEfface = QStringLiteral("Le mot de passe sera effacée à la validation.");
const QString kAbandon =
    QStringLiteral("L'opération de changement de mot de passe est abandonnée !");
// Largest stored size of the address, measured on the MemoVersBase form of the text, not on what
// the edit shows.
constexpr int kLongueurAdresse = 118;

// A tab of the page: a named widget laid out top to bottom.
QVBoxLayout* onglet(QWidget*& t, const QString& nom) {
    // The tab has no parent until addTab in the constructor reparents it into pcUtilisateur; the
    // layout returned is already installed on it.
    t = new QWidget;
    t->setObjectName(nom);
    return new QVBoxLayout(t);
}

// Matches the system group by label after LowerStr, with or without the accent.
// VerifierGroupeSysteme creates the group as "système", and both spellings are accepted.
bool estLibelleSysteme(const QString& libelle) {
    const QString bas = StrMan().LowerStr(libelle);
    return bas == QStringLiteral("systeme") || bas == QStringLiteral("système");
}

// A named line edit whose typing is capped at longueur characters by setMaxLength.
QLineEdit* edit(QWidget* parent, const QString& nom, int longueur) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(nom);
    e->setMaxLength(longueur);
    return e;
}

// A named check box carrying its caption.
QCheckBox* case_(QWidget* parent, const QString& nom, const QString& texte) {
    auto* c = new QCheckBox(texte, parent);
    c->setObjectName(nom);
    return c;
}

// The label of a user in the list and in the "validate the pending sheet" prompt: name, one space,
// first name.
QString libelleUtilisateur(const TCMedecin& m) {
    return m.nom + QLatin1Char(' ') + m.prenom;
}

// The name and first name as the login list shows them, for comparing two users.
QString cleNom(const TCMedecin& m) {
    // Both parts go through Compact and toLower and are joined by a tab, so "ab"+"c" and "a"+"bc"
    // give different keys ("ab\tc" against "a\tbc").
    return StrMan().Compact(m.nom).toLower() + QLatin1Char('\t') +
           StrMan().Compact(m.prenom).toLower();
}
} // namespace

// Masks a gateway password for the list. Under three characters every character becomes a star:
// "ab" gives "**", and empty gives empty. Otherwise the first and last characters stay: "secret"
// (6) gives 's' + 4 stars + 't', "s****t".
QString TfUserGestion::MasquerMotDePasse(const QString& motDePasse) {
    const qsizetype n = motDePasse.size();
    if (n < 3)
        return QString(n, QLatin1Char('*'));
    return motDePasse.front() + QString(n - 2, QLatin1Char('*')) + motDePasse.back();
}

// lier must run before FormCreate, because FormCreate ends in ViderEditeur, which calls
// Liaisons().afficher() on the bindings lier set up.
TfUserGestion::TfUserGestion(TContexte& contexte, QWidget* proprietaire)
    : TfOptGenericForm(proprietaire), m_contexte(contexte) {
    setObjectName(QStringLiteral("fUserGestion"));
    setWindowTitle(QStringLiteral("Gestion des utilisateurs"));
    // Contenu() is the content area of the base options form; the left column and the tabs share
    // it side by side.
    auto* l = new QHBoxLayout(Contenu());
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(construireGauche());
    pcUtilisateur = new QTabWidget(Contenu());
    pcUtilisateur->setObjectName(QStringLiteral("pcUtilisateur"));
    tsIdentite = construireIdentite();
    tsCoordonnees = construireCoordonnees();
    tsAutorisations = construireAutorisations();
    tsAcces = construireAcces();
    tsMaintenance = construireMaintenance();
    pcUtilisateur->addTab(tsIdentite, QStringLiteral("Identité"));
    pcUtilisateur->addTab(tsCoordonnees, QStringLiteral("Coordonnées"));
    pcUtilisateur->addTab(tsAutorisations, QStringLiteral("Autorisations"));
    pcUtilisateur->addTab(tsAcces, QStringLiteral("Accès"));
    pcUtilisateur->addTab(tsMaintenance, QStringLiteral("Maintenance"));
    // Stretch 1 gives the tabs all the width the left column leaves; that column is capped at 230
    // pixels.
    l->addWidget(pcUtilisateur, 1);
    lier();
    FormCreate();
}

// The unique_ptr members release the user list and the reader library.
TfUserGestion::~TfUserGestion() = default;

// --- Construction ---------------------------------------------------------------------------

QWidget* TfUserGestion::construireGauche() {
    auto* w = new QWidget(Contenu());
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    // TccGroupeSelect is initialised later, in FormShow, which also connects its combo to
    // ChargerListeUtilisateurs.
    ccGroupeSelect = new TccGroupeSelect(m_contexte, w);
    lvUtilisateurs = new QListWidget(w);
    lvUtilisateurs->setObjectName(QStringLiteral("lvUtilisateurs"));
    lvUtilisateurs->setToolTip(QStringLiteral("Nom, Prénom"));
    lvUtilisateurs->setMinimumWidth(170);
    w->setMaximumWidth(230);
    bAjouterUtilisateur =
        BoutonNomme(w, QStringLiteral("bAjouterUtilisateur"), QStringLiteral("Ajouter"));
    bAjouterUtilisateur->setToolTip(QStringLiteral("Ajouter un utilisateur"));
    // Its visibility is set in FormCreate and again on each list load: it shows only when a hPrim
    // path is configured and the group is not the system group.
    bhPrim = BoutonNomme(w, QStringLiteral("bhPrim"), QStringLiteral("hPrim"));
    bhPrim->setToolTip(QStringLiteral("Met à jour la liste des utilisateurs dans hPrim"));
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(bAjouterUtilisateur);
    boutons->addWidget(bhPrim);
    l->addWidget(ccGroupeSelect);
    l->addWidget(new QLabel(QStringLiteral("Nom, Prénom"), w));
    l->addWidget(lvUtilisateurs, 1);
    l->addLayout(boutons);
    // Any change of current row, by click, by setCurrentRow or by setCurrentItem, reaches
    // selectionUtilisateur. Loads fill the list under a QSignalBlocker, so filling alone selects
    // nothing.
    connect(lvUtilisateurs, &QListWidget::currentItemChanged, this,
            [this] { selectionUtilisateur(); });
    connect(bAjouterUtilisateur, &QPushButton::clicked, this,
            &TfUserGestion::bAjouterUtilisateurClick);
    connect(bhPrim, &QPushButton::clicked, this, &TfUserGestion::bhPrimClick);
    return w;
}

QWidget* TfUserGestion::construireIdentite() {
    QWidget* t = nullptr;
    QVBoxLayout* l = onglet(t, QStringLiteral("tsIdentite"));

    auto* haut = new QGridLayout;
    zNom = edit(t, QStringLiteral("zNom"), 50);
    // Shows code_medecin read-only; it stays empty for a new user until a successful Valider
    // writes the code.
    lCode = new QLabel(t);
    lCode->setObjectName(QStringLiteral("lCode"));
    lCode->setFrameShape(QFrame::Panel);
    lCode->setFrameShadow(QFrame::Sunken);
    lCode->setMinimumWidth(60);
    lCode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    zPrenom = edit(t, QStringLiteral("zPrenom"), 50);
    zInitiales = edit(t, QStringLiteral("zInitiales"), 5);
    zInitiales->setMaximumWidth(80);
    haut->addWidget(new QLabel(QStringLiteral("Nom : "), t), 0, 0);
    haut->addWidget(zNom, 0, 1);
    haut->addWidget(lCode, 0, 2);
    haut->addWidget(new QLabel(QStringLiteral("Prénom : "), t), 1, 0);
    haut->addWidget(zPrenom, 1, 1);
    haut->addWidget(new QLabel(QStringLiteral("Initiales"), t), 2, 0);
    haut->addWidget(zInitiales, 2, 1, Qt::AlignLeft);
    l->addLayout(haut);

    auto* titres = new QGroupBox(QStringLiteral("Lignes de Titres "), t);
    auto* lt = new QVBoxLayout(titres);
    zTitre = edit(titres, QStringLiteral("zTitre"), 120);
    zTitreSuite = edit(titres, QStringLiteral("zTitreSuite"), 120);
    lt->addWidget(zTitre);
    lt->addWidget(zTitreSuite);
    l->addWidget(titres);

    auto* milieu = new QVBoxLayout;
    auto* etats = new QGroupBox(QStringLiteral(" Etats "), t);
    auto* le = new QVBoxLayout(etats);
    chkMedecin = case_(etats, QStringLiteral("chkMedecin"),
                       QStringLiteral("Fait partie du personnel médecin"));
    // Three states: checked, unchecked, or partially checked, meaning the group decides.
    // ChampsToScreen and ScreenToChamps map them to est_medecin -1, -9 and 0.
    chkMedecin->setTristate(true);
    chkRemplacant =
        case_(etats, QStringLiteral("chkRemplacant"), QStringLiteral("Médecin non titulaire"));
    // A checkable button whose checked state means inactive (inactif == -1). The binding in lier
    // stores that state; the toggled handler below only changes the caption.
    tgInactif = BoutonNomme(etats, QStringLiteral("tgInactif"), QStringLiteral("Actif"));
    tgInactif->setCheckable(true);
    le->addWidget(chkMedecin);
    le->addWidget(new QLabel(QStringLiteral("(Si grisé, on se référère au groupe)"), etats));
    le->addWidget(chkRemplacant);
    le->addWidget(tgInactif, 0, Qt::AlignLeft);
    auto* attache = new QGroupBox(QStringLiteral(" Attacher à ce groupe "), t);
    auto* la = new QVBoxLayout(attache);
    cbGroupeUtilisateur = new QComboBox(attache);
    cbGroupeUtilisateur->setObjectName(QStringLiteral("cbGroupeUtilisateur"));
    la->addWidget(cbGroupeUtilisateur);
    milieu->addWidget(etats);
    milieu->addWidget(attache);
    l->addLayout(milieu);

    auto* autres = new QGroupBox(QStringLiteral(" Autres "), t);
    auto* lo = new QGridLayout(autres);
    zAdeli = edit(autres, QStringLiteral("zAdeli"), 50);
    zRefInterface = edit(autres, QStringLiteral("zRefInterface"), 50);
    // At most 11 characters. Valider refuses text that does not parse as an integer before the
    // binding's toInt can store it.
    zCpsNumero = edit(autres, QStringLiteral("zCpsNumero"), 11);
    zCpsEmpreinte2 = edit(autres, QStringLiteral("zCpsEmpreinte2"), 255);
    bLireCPS = new QToolButton(autres);
    bLireCPS->setObjectName(QStringLiteral("bLireCPS"));
    bLireCPS->setText(QStringLiteral("CPS"));
    bLireCPS->setToolTip(QStringLiteral("Lire les infos de la carte PS"));
    // Stays hidden until BrancherLecteur finds a loaded reader library.
    bLireCPS->hide();
    lo->addWidget(new QLabel(QStringLiteral("N° Adeli : "), autres), 0, 0);
    lo->addWidget(zAdeli, 0, 1);
    lo->addWidget(new QLabel(QStringLiteral("Référence Passerelle : "), autres), 1, 0);
    lo->addWidget(zRefInterface, 1, 1);
    lo->addWidget(new QLabel(QStringLiteral("N° CPS : "), autres), 2, 0);
    lo->addWidget(zCpsNumero, 2, 1);
    lo->addWidget(new QLabel(QStringLiteral("Lien CPS hors Daz"), autres), 3, 0);
    auto* lien = new QHBoxLayout;
    lien->addWidget(zCpsEmpreinte2, 1);
    lien->addWidget(bLireCPS);
    lo->addLayout(lien, 3, 1);
    l->addWidget(autres);

    // Waiting panel; TLectureCPS::Attente shows and hides it while a card is read.
    pAttente = new QFrame(t);
    pAttente->setObjectName(QStringLiteral("pAttente"));
    static_cast<QFrame*>(pAttente)->setFrameShape(QFrame::Box);
    auto* lp = new QVBoxLayout(pAttente);
    lp->addWidget(new QLabel(QStringLiteral("Lecture de la carte PS en cours."), pAttente), 0,
                  Qt::AlignCenter);
    lp->addWidget(new QLabel(QStringLiteral("Veuillez patienter..."), pAttente), 0,
                  Qt::AlignCenter);
    pAttente->hide();
    l->addWidget(pAttente);
    l->addStretch(1);
    // chkMedecin has no binding in lier, so its changes mark the page modified here. While
    // ChampsToScreen or ViderEditeur set the box, m_remplissage keeps the page unmodified.
    connect(chkMedecin, &QCheckBox::stateChanged, this, [this] {
        if (!m_remplissage)
            SetModifie(true);
    });
    // Only the caption follows the toggle; the value reaches the user through the binding when the
    // screen is written.
    connect(tgInactif, &QPushButton::toggled, this, [this](bool inactif) {
        tgInactif->setText(inactif ? QStringLiteral("Inactif") : QStringLiteral("Actif"));
    });
    connect(bLireCPS, &QToolButton::clicked, this, &TfUserGestion::bLireCPSClick);
    return t;
}

QWidget* TfUserGestion::construireCoordonnees() {
    QWidget* t = nullptr;
    QVBoxLayout* l = onglet(t, QStringLiteral("tsCoordonnees"));

    auto* adresse = new QGroupBox(QStringLiteral(" Adresse "), t);
    auto* la = new QGridLayout(adresse);
    // The address has no typing cap of its own; the textChanged handler below trims it against
    // kLongueurAdresse.
    zAdresse = new QPlainTextEdit(adresse);
    zAdresse->setObjectName(QStringLiteral("zAdresse"));
    zAdresse->setMaximumHeight(60);
    zCodePostal = edit(adresse, QStringLiteral("zCodePostal"), 5);
    zCodePostal->setMaximumWidth(70);
    zVille = edit(adresse, QStringLiteral("zVille"), 50);
    la->addWidget(zAdresse, 0, 0, 1, 2);
    la->addWidget(zCodePostal, 1, 0);
    la->addWidget(zVille, 1, 1);
    l->addWidget(adresse);
    // The column holds 118 characters, each line break stored as two (CR LF): what is typed
    // beyond is not taken. A stored address is shown whole: it is written back only when edited.
    connect(zAdresse, &QPlainTextEdit::textChanged, this, [this] {
        QString texte = zAdresse->toPlainText();
        // The handler does nothing while filling, and nothing when the stored form still fits, so
        // short edits cost one conversion.
        if (m_remplissage || MemoVersBase(texte).size() <= kLongueurAdresse)
            return;
        // Each chop drops one character from the end until the stored form fits. By the
        // stored-as-two rule above, dropping a trailing line break lowers the stored size by two.
        while (MemoVersBase(texte).size() > kLongueurAdresse)
            texte.chop(1);
        // The blocker keeps setPlainText from re-entering this handler. The cursor is moved to the
        // end so typing goes on after the kept text.
        const QSignalBlocker bloque(zAdresse);
        zAdresse->setPlainText(texte);
        zAdresse->moveCursor(QTextCursor::End);
    });

    auto* tels = new QGroupBox(QStringLiteral(" Téléphones "), t);
    auto* lt = new QGridLayout(tels);
    // One menu serves the four telephone links; choisirTypeTelephone records in m_lienTel which
    // link opened it.
    mnuTypeTel = new QMenu(this);
    mnuTypeTel->setObjectName(QStringLiteral("mnuTypeTel"));
    // Four slots: indexes 0 to 3 in lTypeTel and zTel, numbers 1 to 4 in the object names and in
    // TCMedecin::Telephone and TypeTel.
    for (int n = 0; n < 4; ++n) {
        auto* lien = BoutonNomme(tels, QStringLiteral("lTypeTel%1").arg(n + 1),
                                 QStringLiteral("Type Tel %1").arg(n + 1));
        lien->setFlat(true);
        lien->setCursor(Qt::PointingHandCursor);
        // Flat, underlined and blue so the button reads as a link; clicking it opens the type menu
        // under it.
        lien->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline; "
                                           "text-align: left;"));
        lien->setMinimumWidth(150);
        lTypeTel[n] = lien;
        zTel[n] = edit(tels, QStringLiteral("zTel%1").arg(n + 1), 50);
        lt->addWidget(lien, n, 0);
        lt->addWidget(zTel[n], n, 1);
        connect(lien, &QPushButton::clicked, this, [this, n] { choisirTypeTelephone(n); });
    }
    l->addWidget(tels);

    auto* mail = new QHBoxLayout;
    zEmail = edit(t, QStringLiteral("zEmail"), 120);
    mail->addWidget(new QLabel(QStringLiteral("e-mail : "), t));
    mail->addWidget(zEmail, 1);
    l->addLayout(mail);

    auto* infos = new QGroupBox(QStringLiteral(" Informations Personnelles "), t);
    auto* li = new QVBoxLayout(infos);
    for (int n = 0; n < 4; ++n) {
        // Four personal-information lines of up to 254 characters, bound to info_pers1 to
        // info_pers4 in lier.
        zInfoPers[n] = edit(infos, QStringLiteral("zInfoPers%1").arg(n + 1), 254);
        li->addWidget(zInfoPers[n]);
    }
    l->addWidget(infos);
    l->addStretch(1);
    return t;
}

QWidget* TfUserGestion::construireAutorisations() {
    QWidget* t = nullptr;
    QVBoxLayout* l = onglet(t, QStringLiteral("tsAutorisations"));

    auto* mdp = new QHBoxLayout;
    // Only flags the erasure; the password is cleared by ScreenToChamps during the next Valider.
    bEffacerMotPasse = BoutonNomme(t, QStringLiteral("bEffacerMotPasse"),
                                   QStringLiteral("Effacer le Mot de Passe"));
    auto* notes = new QVBoxLayout;
    notes->addWidget(new QLabel(
        QStringLiteral("Un nouveau mot de passe sera demandé à la\r\nprochaine connexion."), t));
    // Shown by bEffacerMotPasseClick; hidden again by ViderEditeur, ChampsToScreen and a
    // successful Valider.
    lMotPasseEfface = new QLabel(kEfface, t);
    lMotPasseEfface->setObjectName(QStringLiteral("lMotPasseEfface"));
    lMotPasseEfface->setStyleSheet(QStringLiteral("color: #b00000;"));
    lMotPasseEfface->hide();
    notes->addWidget(lMotPasseEfface);
    mdp->addWidget(bEffacerMotPasse, 0, Qt::AlignTop);
    mdp->addLayout(notes, 1);
    l->addLayout(mdp);

    auto* modules = new QGroupBox(QStringLiteral("Cet utilisateur à accès aux modules : "), t);
    auto* lm = new QVBoxLayout(modules);
    chkPeutFiltre =
        case_(modules, QStringLiteral("chkPeutFiltre"),
              QStringLiteral("Créer ou modifier des filtres sur la liste des patients"));
    chkPeutModele = case_(modules, QStringLiteral("chkPeutModele"),
                          QStringLiteral("Créer ou modifier des modèles de courriers"));
    chkPeutHprim =
        case_(modules, QStringLiteral("chkPeutHprim"), QStringLiteral("Paramètrage hPrim"));
    chkPeutFttopdf = case_(modules, QStringLiteral("chkPeutFttopdf"),
                           QStringLiteral("Traitement des formulaires techniques :"));
    auto* noteFt = new QLabel(QStringLiteral("Verrouille et génère une empreinte PDF des "
                                             "formulaires techniques dont la date de fin est "
                                             "dépassé."),
                              modules);
    noteFt->setWordWrap(true);
    noteFt->setContentsMargins(20, 0, 0, 0);
    lm->addWidget(chkPeutFiltre);
    lm->addWidget(chkPeutModele);
    lm->addWidget(chkPeutHprim);
    lm->addWidget(chkPeutFttopdf);
    lm->addWidget(noteFt);
    l->addWidget(modules);

    auto* passerelles =
        new QGroupBox(QStringLiteral("Authentification automatique aux passerelles"), t);
    auto* lp = new QGridLayout(passerelles);
    // Holds every gateway loaded by remplirPasserelles, with the interface code as item data.
    cbPasserelle = new QComboBox(passerelles);
    cbPasserelle->setObjectName(QStringLiteral("cbPasserelle"));
    zPasserelleIdentifiant = edit(passerelles, QStringLiteral("zPasserelleIdentifiant"), 50);
    zPasserelleMotPasse = edit(passerelles, QStringLiteral("zPasserelleMotPasse"), 50);
    // Both password edits hide what is typed; BtPasserelleMedecinAddClick requires them equal
    // through SecretsEgaux.
    zPasserelleMotPasse->setEchoMode(QLineEdit::Password);
    zPasserelleConfirmation = edit(passerelles, QStringLiteral("zPasserelleConfirmation"), 50);
    zPasserelleConfirmation->setEchoMode(QLineEdit::Password);
    BtPasserelleMedecinAdd = BoutonNomme(passerelles, QStringLiteral("BtPasserelleMedecinAdd"),
                                         QStringLiteral("  Ajouter"));
    BtPasserelleMedecinDel = BoutonNomme(passerelles, QStringLiteral("BtPasserelleMedecinDel"),
                                         QStringLiteral("Supprimer"));
    // One row per saved login of the edited user, with its code_sig_medecin in Qt::UserRole for
    // deletion.
    lvPasserelles = new QListWidget(passerelles);
    lvPasserelles->setObjectName(QStringLiteral("lvPasserelles"));
    lvPasserelles->setMinimumHeight(70);
    lp->addWidget(new QLabel(QStringLiteral("Passerelle"), passerelles), 0, 0);
    lp->addWidget(cbPasserelle, 0, 1, 1, 3);
    lp->addWidget(new QLabel(QStringLiteral("Identifiant"), passerelles), 1, 0);
    lp->addWidget(zPasserelleIdentifiant, 1, 1, 1, 3);
    lp->addWidget(new QLabel(QStringLiteral("Mot de passe"), passerelles), 2, 0);
    lp->addWidget(zPasserelleMotPasse, 2, 1);
    lp->addWidget(new QLabel(QStringLiteral("Confirmation"), passerelles), 2, 2);
    lp->addWidget(zPasserelleConfirmation, 2, 3);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(BtPasserelleMedecinAdd);
    boutons->addWidget(BtPasserelleMedecinDel);
    lp->addLayout(boutons, 3, 0, 1, 4);
    lp->addWidget(lvPasserelles, 4, 0, 1, 4);
    l->addWidget(passerelles, 1);

    bAccesDMP = BoutonNomme(t, QStringLiteral("bAccesDMP"), QStringLiteral("  Accès DMP"));
    // Made visible by preparerLecteur only when the DMP library is present.
    bAccesDMP->hide();
    l->addWidget(bAccesDMP, 0, Qt::AlignLeft);

    connect(bEffacerMotPasse, &QPushButton::clicked, this, &TfUserGestion::bEffacerMotPasseClick);
    connect(BtPasserelleMedecinAdd, &QPushButton::clicked, this,
            &TfUserGestion::BtPasserelleMedecinAddClick);
    connect(BtPasserelleMedecinDel, &QPushButton::clicked, this,
            &TfUserGestion::BtPasserelleMedecinDelClick);
    connect(bAccesDMP, &QPushButton::clicked, this, &TfUserGestion::bAccesDMPClick);
    return t;
}

QWidget* TfUserGestion::construireAcces() {
    QWidget* t = nullptr;
    QVBoxLayout* l = onglet(t, QStringLiteral("tsAcces"));
    // The only button of the Accès tab, the one tab shown for the system group.
    bChangerMotPasse =
        BoutonNomme(t, QStringLiteral("bChangerMotPasse"), QStringLiteral("&Changer Mot de Passe"));
    l->addWidget(bChangerMotPasse, 0, Qt::AlignLeft);
    l->addStretch(1);
    connect(bChangerMotPasse, &QPushButton::clicked, this, &TfUserGestion::bChangerMotPasseClick);
    return t;
}

QWidget* TfUserGestion::construireMaintenance() {
    QWidget* t = nullptr;
    QVBoxLayout* l = onglet(t, QStringLiteral("tsMaintenance"));
    auto* cadre = new QGroupBox(QStringLiteral(" Supprimer positions sauvegardées pour : "), t);
    auto* lc = new QVBoxLayout(cadre);
    // Both buttons delete saved window positions of the edited user through supprimerPositions.
    bDelPosGlo =
        BoutonNomme(cadre, QStringLiteral("bDelPosGlo"), QStringLiteral("Fenêtre de Glossaire"));
    bDelPosInterview = BoutonNomme(cadre, QStringLiteral("bDelPosInterview"),
                                   QStringLiteral("Fenêtres d'interview"));
    lc->addWidget(bDelPosGlo);
    lc->addWidget(bDelPosInterview);
    l->addWidget(cadre, 0, Qt::AlignLeft);
    l->addStretch(1);
    connect(bDelPosGlo, &QPushButton::clicked, this, &TfUserGestion::bDelPosGloClick);
    connect(bDelPosInterview, &QPushButton::clicked, this, &TfUserGestion::bDelPosInterviewClick);
    return t;
}

// The edits are bound to the edited user: a page is modified when a control no longer shows
// what was loaded. The capability boxes are bound to the flags read for that user.
void TfUserGestion::lier() {
    TLiaisons& li = Liaisons();
    // Binds a line edit to a QString member through a pointer to member. Reading gives empty and
    // writing does nothing while no user is edited. With compacter, the text goes through Compact
    // before it is stored; this applies to name, Adeli and gateway reference.
    auto texte = [this, &li](QLineEdit* e, QString TCMedecin::*champ, bool compacter = false) {
        li.lier(
            e, [this, champ] { return m_edite ? m_edite->*champ : QString(); },
            [this, champ, compacter](const QString& v) {
                if (m_edite)
                    m_edite->*champ = compacter ? StrMan().Compact(v) : v;
            });
    };
    texte(zNom, &TCMedecin::nom, true);
    texte(zPrenom, &TCMedecin::prenom);
    texte(zInitiales, &TCMedecin::initiales);
    texte(zTitre, &TCMedecin::titre);
    texte(zTitreSuite, &TCMedecin::titre_suite);
    li.lier(
        static_cast<QAbstractButton*>(chkRemplacant),
        [this] { return m_edite && m_edite->est_remplacant; },
        [this](bool v) {
            if (m_edite)
                m_edite->est_remplacant = v;
        });
    // Stored as -1 for inactive and 0 for active; any other stored value shows as active.
    li.lier(
        static_cast<QAbstractButton*>(tgInactif),
        [this] { return m_edite && m_edite->inactif == -1; },
        [this](bool v) {
            if (m_edite)
                m_edite->inactif = v ? -1 : 0;
        });
    // The combo is bound by group code, the item data given by remplirGroupes.
    li.lier(
        cbGroupeUtilisateur, [this] { return m_edite ? m_edite->code_groupe : 0; },
        [this](int v) {
            if (m_edite)
                m_edite->code_groupe = v;
        });
    texte(zAdeli, &TCMedecin::adeli, true);
    texte(zRefInterface, &TCMedecin::ref_interface, true);
    // Checked before anything is written (Valider): only a whole number reaches here.
    li.lier(
        zCpsNumero, [this] { return m_edite ? QString::number(m_edite->cps_numero) : QString(); },
        [this](const QString& v) {
            // toInt of an empty text gives 0, so an emptied number is stored as 0 and shown back
            // as "0".
            if (m_edite)
                m_edite->cps_numero = StrMan().Compact(v).toInt();
        });
    texte(zCpsEmpreinte2, &TCMedecin::cps_empreinte2);
    // Bound to the whole stored address; the textChanged trim in construireCoordonnees shortens
    // only what is typed.
    li.lier(
        zAdresse, [this] { return m_edite ? m_edite->adresse : QString(); },
        [this](const QString& v) {
            if (m_edite)
                m_edite->adresse = v;
        });
    texte(zCodePostal, &TCMedecin::code_postal);
    texte(zVille, &TCMedecin::ville);
    // Telephone(n + 1) is assigned through, so it yields a reference into the user for slot n + 1.
    for (int n = 0; n < 4; ++n)
        li.lier(
            zTel[n], [this, n] { return m_edite ? m_edite->Telephone(n + 1) : QString(); },
            [this, n](const QString& v) {
                if (m_edite)
                    m_edite->Telephone(n + 1) = v;
            });
    texte(zEmail, &TCMedecin::e_mail);
    QString TCMedecin::*infos[] = {&TCMedecin::info_pers1, &TCMedecin::info_pers2,
                                   &TCMedecin::info_pers3, &TCMedecin::info_pers4};
    for (int n = 0; n < 4; ++n)
        texte(zInfoPers[n], infos[n]);
    // The box at index i reads and writes the pair at index i of m_droits. When the user has fewer
    // pairs, the box shows unchecked and its changes are kept nowhere.
    const std::array<QCheckBox*, 4> droits = {chkPeutFiltre, chkPeutModele, chkPeutHprim,
                                              chkPeutFttopdf};
    for (int i = 0; i < 4; ++i)
        li.lier(
            static_cast<QAbstractButton*>(droits[i]),
            [this, i] { return i < m_droits.size() && m_droits[i].second; },
            [this, i](bool v) {
                if (i < m_droits.size())
                    m_droits[i].second = v;
            });
}

// --- Creation and show ----------------------------------------------------------------------

void TfUserGestion::FormCreate() {
    // The user list is built on the connection and the references; the list rows point into it, so
    // it must outlive them.
    m_utilisateurs = std::make_unique<TCMedecins>(m_contexte.Connexion(), &m_contexte.References());
    // Global options are loaded only when none are loaded yet; reinitialiserTelephones reads them.
    if (m_contexte.GlobaleOption().Count() == 0)
        m_contexte.GlobaleOption().Charger();
    SetModifie(false);
    remplirMenuTelephone();
    // Runs before remplirGroupes, so a system group it has just created is in the combo.
    VerifierGroupeSysteme();
    remplirGroupes();
    ViderEditeur();
    // The hPrim button shows only when a hPrim path is set.
    bhPrim->setVisible(!m_contexte.Connexion().Params().hPrim.trimmed().isEmpty());
    remplirPasserelles();
    preparerLecteur();
}

// One menu entry per telephone type. Each action keeps its own code and label, so choosing it sets
// the link that last opened the menu and marks the page modified.
void TfUserGestion::remplirMenuTelephone() {
    mnuTypeTel->clear();
    // Any failure while reading the types is swallowed; the menu keeps the entries added before
    // it.
    try {
        TCReferences& references = m_contexte.References();
        const int n = references.NbTypesTelephone();
        for (int i = 0; i < n; ++i) {
            const TCReferenceItem* type = references.TypeTelephone(i);
            QAction* action = mnuTypeTel->addAction(type->libelle);
            const int code = type->code;
            const QString libelle = type->libelle;
            connect(action, &QAction::triggered, this, [this, code, libelle] {
                // A negative m_lienTel means no link has opened the menu yet, so the choice is
                // ignored.
                if (m_lienTel < 0)
                    return;
                poserTypeTelephone(m_lienTel, code, libelle);
                SetModifie(true);
            });
        }
    } catch (...) {
    }
}

// Groups go in reference order, with a system-labelled group moved to the end. Each item carries
// the group code as data. The blocker keeps clearing and filling from reaching handlers.
void TfUserGestion::remplirGroupes() {
    const QSignalBlocker bloque(cbGroupeUtilisateur);
    cbGroupeUtilisateur->clear();
    TCReferences& references = m_contexte.References();
    const TCRefGroupeItem* systeme = nullptr;
    for (int i = 0; i < references.NbGroupes(); ++i) {
        const TCRefGroupeItem* g = references.Groupe(i);
        // When several groups bear the system label, systeme keeps the last one; only that one is
        // added.
        if (estLibelleSysteme(g->libelle))
            systeme = g;
        else
            cbGroupeUtilisateur->addItem(g->libelle, g->code);
    }
    if (systeme)
        cbGroupeUtilisateur->addItem(systeme->libelle, systeme->code);
}

void TfUserGestion::remplirPasserelles() {
    cbPasserelle->clear();
    TCInterfaces interfaces(m_contexte.Connexion());
    // If the gateways cannot be loaded, the combo stays empty and BtPasserelleMedecinAddClick
    // refuses every add.
    if (!interfaces.Charger(true))
        return;
    for (int i = 0; i < interfaces.Taille(); ++i)
        cbPasserelle->addItem(interfaces.Items(i)->libelle, interfaces.Items(i)->code);
    // Selects the first gateway when there is one.
    cbPasserelle->setCurrentIndex(cbPasserelle->count() > 0 ? 0 : -1);
}

void TfUserGestion::preparerLecteur() {
    bLireCPS->hide();
    // The DMP library decides both the DMP button and whether a reader is tried at all.
    const bool dmp = BibliothequeDMPPresente();
    bAccesDMP->setVisible(dmp);
    if (!dmp)
        return;
    // The reader is plugged in only when program initialisation succeeds and the library is
    // loaded; otherwise bLireCPS stays hidden.
    m_lecteur = std::make_unique<TApiLec>();
    if (m_lecteur->InitialiserProgramme() && m_lecteur->EstChargee())
        BrancherLecteur(QString());
}

// With an empty folder the reader's current initialisation is kept. With a folder, the reader is
// first initialised for that product and folder, and false is returned when that fails. The result
// is true once bLireCPS is shown.
bool TfUserGestion::BrancherLecteur(const QString& dossier) {
    if (!m_lecteur)
        m_lecteur = std::make_unique<TApiLec>();
    if (!dossier.isEmpty() && !m_lecteur->Initialiser(TApiLec::ProduitSalvio, dossier))
        return false;
    if (!m_lecteur->EstChargee())
        return false;
    // The reading object is made once, so later calls do not connect its signals twice. Attente
    // drives the waiting panel and Lue writes the read value into zCpsEmpreinte2.
    if (!m_lecture) {
        m_lecture = new TLectureCPS(*m_lecteur, this);
        connect(m_lecture, &TLectureCPS::Attente, pAttente, &QWidget::setVisible);
        connect(m_lecture, &TLectureCPS::Lue, zCpsEmpreinte2, &QLineEdit::setText);
    }
    bLireCPS->show();
    return true;
}

void TfUserGestion::FormShow() {
    TfOptGenericForm::FormShow();
    {
        // The selector is initialised with its combo blocked, so Initialiser cannot start a list
        // load; ChargerListeUtilisateurs below does the single load.
        const QSignalBlocker bloque(ccGroupeSelect->cbGroupe);
        ccGroupeSelect->Initialiser(true);
    }
    ccGroupeSelect->cbGroupe->setEnabled(true);
    ccGroupeSelect->bUnLock->hide();
    // Qt::UniqueConnection lets FormShow run on every show without stacking connections to the
    // combo.
    connect(ccGroupeSelect->cbGroupe, &QComboBox::currentIndexChanged, this,
            &TfUserGestion::ChargerListeUtilisateurs, Qt::UniqueConnection);
    ChargerListeUtilisateurs();
}

void TfUserGestion::FormClose() {
    TfOptGenericForm::FormClose();
}

// --- The user list --------------------------------------------------------------------------

int TfUserGestion::codeGroupeSelecteur() const {
    // The code of the group chosen in the selector; ViderEditeur, list loads and user creation
    // read it.
    return TCReferences::CodeSelectionne(*ccGroupeSelect->cbGroupe);
}

// True only when the code names a known group whose label is the system label.
bool TfUserGestion::groupeSysteme(int codeGroupe) const {
    TCRefGroupeItem* g = nullptr;
    return m_contexte.References().GroupeParCode(codeGroupe, g) && g &&
           estLibelleSysteme(g->libelle);
}

// Leaving the edited user: its pending changes are offered for validation first.
void TfUserGestion::ChargerListeUtilisateurs() {
    // Answering No drops the pending changes, because ViderEditeur follows. If Valider refuses,
    // for an empty name for example, the changes are lost the same way.
    if (m_edite && Modifie() &&
        MessageApp(this,
                   QStringLiteral("Voulez-vous valider la fiche qui était en cours d'édition "
                                  "?\r\n( ") +
                       libelleUtilisateur(*m_edite) + QStringLiteral(" )"),
                   TitreApp, MsgFlag::OuiNon | MsgFlag::Question) == MsgResultat::Oui)
        Valider();
    {
        // Cleared under a blocker, so removing rows never calls selectionUtilisateur.
        const QSignalBlocker bloque(lvUtilisateurs);
        lvUtilisateurs->clear();
    }
    ViderEditeur();
    TCRefGroupeItem* groupe = nullptr;
    // A selector code that names no group ends the load with an error and an empty, disabled
    // editor.
    if (!m_contexte.References().GroupeParCode(codeGroupeSelecteur(), groupe) || !groupe) {
        ErreurApp(this, QStringLiteral("Erreur interne : impossible d'accéder au groupe"),
                  QStringLiteral("TfUserGestion.ChargerListeUtilisateurs"));
        return;
    }
    // The system group shows only Accès; every other group shows all tabs but Accès.
    const bool systeme = estLibelleSysteme(groupe->libelle);
    pcUtilisateur->setTabVisible(pcUtilisateur->indexOf(tsIdentite), !systeme);
    pcUtilisateur->setTabVisible(pcUtilisateur->indexOf(tsCoordonnees), !systeme);
    pcUtilisateur->setTabVisible(pcUtilisateur->indexOf(tsAutorisations), !systeme);
    pcUtilisateur->setTabVisible(pcUtilisateur->indexOf(tsMaintenance), !systeme);
    pcUtilisateur->setTabVisible(pcUtilisateur->indexOf(tsAcces), systeme);
    bAjouterUtilisateur->setVisible(!systeme);
    bhPrim->setVisible(!systeme && !m_contexte.Connexion().Params().hPrim.trimmed().isEmpty());
    pcUtilisateur->setCurrentWidget(systeme ? tsAcces : tsIdentite);

    const QIcon actif = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon inactif = style()->standardIcon(QStyle::SP_BrowserStop);
    {
        const QSignalBlocker bloque(lvUtilisateurs);
        // Only users of the selected group are listed, in m_utilisateurs order. Each row keeps a
        // pointer to its TCMedecin, valid while m_utilisateurs holds it; inactive users (-1) get
        // the stop icon.
        for (int i = 0; i < m_utilisateurs->Count(); ++i) {
            TCMedecin* m = m_utilisateurs->MedecinByIndex(i);
            if (m->code_groupe != groupe->code)
                continue;
            auto* ligne = new QListWidgetItem(libelleUtilisateur(*m), lvUtilisateurs);
            ligne->setIcon(m->inactif == -1 ? inactif : actif);
            ligne->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(m)));
        }
    }
    if (lvUtilisateurs->count() == 0)
        return;
    // Nothing is selected when the group has no user. If setCurrentRow's signal already loaded the
    // first user, the explicit call below returns at the user == m_edite test.
    lvUtilisateurs->setCurrentRow(0);
    selectionUtilisateur();
}

void TfUserGestion::selectionUtilisateur() {
    QListWidgetItem* ligne = lvUtilisateurs->currentItem();
    if (!ligne)
        return;
    // The pointer stored by the list loads or by bAjouterUtilisateurClick.
    auto* user = reinterpret_cast<TCMedecin*>(ligne->data(Qt::UserRole).value<quintptr>());
    // Reselecting the edited user changes nothing, so its pending edits survive.
    if (!user || user == m_edite)
        return;
    // Same prompt as on a list load. On No, or when Valider refuses, ChampsToScreen overwrites the
    // pending edits.
    if (m_edite && Modifie() &&
        MessageApp(this,
                   QStringLiteral("Voulez-vous valider la fiche qui était en cours d'édition "
                                  "?\r\n( ") +
                       libelleUtilisateur(*m_edite) + QStringLiteral(" )"),
                   TitreApp, MsgFlag::OuiNon | MsgFlag::Question) == MsgResultat::Oui)
        Valider();
    ChampsToScreen(*user);
    // Enables the editor, which ViderEditeur disabled.
    pcUtilisateur->setEnabled(true);
}

// No user in the editor: every edit emptied, the three-state box greyed, the group list on the
// selector's group, the telephones reset, the editor disabled.
void TfUserGestion::ViderEditeur() {
    // While set, handlers that react to control changes do not mark the page modified.
    m_remplissage = true;
    // m_edite goes null before afficher, so every binding shows its empty value.
    m_edite = nullptr;
    m_droits.clear();
    Liaisons().afficher();
    lCode->clear();
    chkMedecin->setCheckState(Qt::PartiallyChecked);
    // findData gives -1 when the selector's group is missing from the combo, and then nothing is
    // selected.
    const int i = cbGroupeUtilisateur->findData(codeGroupeSelecteur());
    cbGroupeUtilisateur->setCurrentIndex(i);
    reinitialiserTelephones();
    lvPasserelles->clear();
    zPasserelleIdentifiant->clear();
    zPasserelleMotPasse->clear();
    zPasserelleConfirmation->clear();
    // Queued gateway deletions and a pending password erasure are dropped with the user.
    m_suppressions.clear();
    m_effacerMotPasse = false;
    lMotPasseEfface->hide();
    m_remplissage = false;
    SetModifie(false);
    pcUtilisateur->setEnabled(false);
}

// --- Editor ---------------------------------------------------------------------------------

void TfUserGestion::ChampsToScreen(TCMedecin& user) {
    m_remplissage = true;
    m_edite = &user;
    // The user's rights are copied; the bound boxes edit this copy, and SauverAvecDroits saves it
    // during Valider.
    m_droits = user.LireDroits();
    // Telephones are reset before afficher: the reset clears the numbers, and the bindings then
    // write them. In the other order the numbers would be wiped.
    reinitialiserTelephones();
    Liaisons().afficher();
    lCode->setText(QString::number(user.code_medecin));
    // -9 maps to unchecked, -1 to checked, any other value to partially checked (the group
    // decides).
    chkMedecin->setCheckState(user.est_medecin == -9   ? Qt::Unchecked
                              : user.est_medecin == -1 ? Qt::Checked
                                                       : Qt::PartiallyChecked);
    // The caption is set here too, since the toggled handler runs only when the check state
    // changes.
    tgInactif->setText(user.inactif == -1 ? QStringLiteral("Inactif") : QStringLiteral("Actif"));
    TCReferences& references = m_contexte.References();
    // A slot whose stored type code matches no telephone type keeps the default set by
    // reinitialiserTelephones.
    for (int n = 0; n < 4; ++n) {
        TCReferenceItem* type = nullptr;
        if (references.TypeTelephoneParCode(user.TypeTel(n + 1), type) && type)
            poserTypeTelephone(n, type->code, type->libelle);
    }
    // Logins are read fresh from the database for this user's code.
    chargerPasserelles(user.code_medecin);
    zPasserelleIdentifiant->clear();
    zPasserelleMotPasse->clear();
    zPasserelleConfirmation->clear();
    m_suppressions.clear();
    m_effacerMotPasse = false;
    lMotPasseEfface->hide();
    m_remplissage = false;
    SetModifie(false);
}

// Each slot takes its default type from the global options. A failure or a missing type gives
// kSansType with code 0. Numbers are cleared.
void TfUserGestion::reinitialiserTelephones() {
    for (int n = 0; n < 4; ++n) {
        const TCReferenceItem* type = nullptr;
        try {
            type = m_contexte.GlobaleOption().TypeTelephoneCorrespondant(n);
        } catch (...) {
        }
        poserTypeTelephone(n, type ? type->code : 0, type ? type->libelle : kSansType);
        zTel[n]->clear();
    }
}

// The label shows the type and the dynamic property "code" keeps its code; ScreenToChamps reads
// that property back into TypeTel.
void TfUserGestion::poserTypeTelephone(int lien, int code, const QString& libelle) {
    lTypeTel[lien]->setText(libelle);
    lTypeTel[lien]->setProperty("code", code);
}

// Opens the shared menu just under the link and records which link asked.
void TfUserGestion::choisirTypeTelephone(int lien) {
    m_lienTel = lien;
    mnuTypeTel->popup(lTypeTel[lien]->mapToGlobal(QPoint(0, lTypeTel[lien]->height())));
}

// Loads the user's logins joined with their interface label, ordered by code_sig_medecin. If the
// query cannot open, the list stays empty; errors are reported by ExecuterUnite with the
// FormCreate place name.
void TfUserGestion::chargerPasserelles(int codeMedecin) {
    lvPasserelles->clear();
    const QString lieu = QStringLiteral("TfUserGestion.FormCreate");
    ExecuterUnite(
        m_contexte.Connexion(), lieu, lieu,
        QStringLiteral("Erreur lors du chargement des interfaces pour cet utilisateur.\r\nDétails "
                       ": "),
        true, [&] {
            std::unique_ptr<TCRecordSet> rs;
            if (!m_contexte.Connexion().OpenRecordSet(
                    QStringLiteral(" select SIG_MEDECIN.*, OPT_INTERFACE.libelle  from SIG_MEDECIN "
                                   "inner join OPT_INTERFACE on SIG_MEDECIN.code_interface = "
                                   "OPT_INTERFACE.code_interface  where  SIG_MEDECIN.code_medecin "
                                   "= :code ORDER BY SIG_MEDECIN.code_sig_medecin"),
                    rs, 0, {{QStringLiteral(":code"), codeMedecin}}))
                return;
            for (; !rs->Eof(); rs->Next())
                ajouterLignePasserelle(rs->AsInteger(QStringLiteral("code_sig_medecin")),
                                       rs->AsStringOu(QStringLiteral("libelle")),
                                       rs->AsStringOu(QStringLiteral("identifiant")),
                                       rs->AsStringOu(QStringLiteral("mot_de_passe")));
        });
}

// Row text is the label, the identifier and the masked password; the key in Qt::UserRole is what
// BtPasserelleMedecinDelClick queues.
void TfUserGestion::ajouterLignePasserelle(int code, const QString& libelle,
                                           const QString& identifiant, const QString& motDePasse) {
    auto* ligne =
        new QListWidgetItem(libelle + QStringLiteral(" :    ") + identifiant +
                                QStringLiteral("        ") + MasquerMotDePasse(motDePasse),
                            lvPasserelles);
    ligne->setData(Qt::UserRole, code);
}

void TfUserGestion::ScreenToChamps(TCMedecin& user) {
    // The bindings write first; the lines below then set what has no binding or needs mapping.
    Liaisons().ecrire();
    user.nom = StrMan().Compact(zNom->text());
    const Qt::CheckState etat = chkMedecin->checkState();
    // Unchecked maps to -9, checked to -1, partial to 0, before CalculerEstMedecin works from it.
    user.est_medecin = etat == Qt::Unchecked ? -9 : etat == Qt::Checked ? -1 : 0;
    user.CalculerEstMedecin();
    user.inactif = tgInactif->isChecked() ? -1 : 0;
    // The group comes from the combo data; refusValidation has already refused an empty selection.
    user.code_groupe = cbGroupeUtilisateur->currentData().toInt();
    for (int n = 0; n < 4; ++n)
        user.TypeTel(n + 1) = lTypeTel[n]->property("code").toInt();
    // The password is cleared only when erasure was asked for this user.
    if (m_effacerMotPasse)
        user.mot_passe_medecin.clear();
}

// --- Validation -----------------------------------------------------------------------------

QString TfUserGestion::refusValidation() const {
    // The checks run in order and the first failing message is returned; empty means the sheet may
    // be written.
    if (StrMan().Compact(zNom->text()).isEmpty())
        return QStringLiteral("Vous devez saisir un nom pour l'utilisateur");
    if (cbGroupeUtilisateur->currentIndex() < 0)
        return QStringLiteral("Vous devez sélectionner un groupe pour l'utilisateur");
    if (!m_edite)
        return QStringLiteral("Erreur interne : il n'y a pas d'utilisateur \"en cours\".");
    return QString();
}

// The login list shows users by name and first name: two users shown alike are hard to tell
// apart there. Only a name the user has just typed is questioned, and the user may keep it: a
// practice often has two users of one name (a user who came back, a locum). Empty when the
// name was not changed or no other user has it.
QString TfUserGestion::homonyme() const {
    // A scratch user built only to compute the key of the typed name; nothing is saved from it.
    TCMedecin essai(m_contexte.Connexion());
    essai.nom = zNom->text();
    essai.prenom = zPrenom->text();
    const QString cle = cleNom(essai);
    // An unchanged key asks nothing. Valider calls this only after refusValidation has ensured
    // m_edite is set.
    if (cle == cleNom(*m_edite))
        return QString();
    for (int i = 0; i < m_utilisateurs->Count(); ++i) {
        const TCMedecin* autre = m_utilisateurs->MedecinByIndex(i);
        // The first other user with the same key gives the question; the user itself is skipped by
        // pointer.
        if (autre != m_edite && cleNom(*autre) == cle)
            return QStringLiteral("Un autre utilisateur porte déjà le nom « ") +
                   StrMan().Compact(essai.nom) + QLatin1Char(' ') + StrMan().Compact(essai.prenom) +
                   QStringLiteral(" ».\r\nEnregistrer quand même cet utilisateur ?");
    }
    return QString();
}

void TfUserGestion::Valider() {
    // A page without changes writes nothing.
    if (!Modifie())
        return;
    const QString refus = refusValidation();
    if (!refus.isEmpty()) {
        MessageApp(this, refus, TitreApp, MsgFlag::Ok);
        return;
    }
    // The CPS number is checked here because the binding's toInt would turn bad text into 0. For
    // example, "12a" is refused, while an empty field passes and stores 0.
    const QString cps = StrMan().Compact(zCpsNumero->text());
    bool entier = true;
    if (!cps.isEmpty())
        cps.toInt(&entier);
    if (!entier) {
        ErreurApp(this,
                  QStringLiteral("'") + cps +
                      QStringLiteral("' n'est pas une valeur entière correcte"),
                  kValider);
        return;
    }
    // Declining the question leaves everything unwritten, with the page still modified.
    const QString autre = homonyme();
    if (!autre.isEmpty() &&
        MessageApp(this, autre, TitreApp, MsgFlag::OuiNon | MsgFlag::Question) != MsgResultat::Oui)
        return;
    TCMedecin& user = *m_edite;
    // The screen is written into the user before the unit, so a failed save leaves the user object
    // holding the edits.
    ScreenToChamps(user);
    TCConnexion& cnx = m_contexte.Connexion();
    // A copy of the queued deletions is taken for the unit. The queue itself is cleared only after
    // success, so a failed save keeps it.
    const QList<int> suppressions = m_suppressions;
    const bool reussi = ExecuterUnite(
        cnx, kValider, kValider,
        QStringLiteral("Erreur lors de l'enregistrement de l'utilisateur.\r\nDétails : "), true,
        [&] {
            // Deletions of logins run first, each with history of its identifier, then the user is
            // saved with its rights, all in the same ExecuterUnite call.
            for (int code : suppressions)
                SupprimerAvecHistorique(cnx, {QStringLiteral("SIG_MEDECIN"),
                                              {QStringLiteral("code_sig_medecin")},
                                              {QStringLiteral("identifiant")},
                                              QStringLiteral("code_sig_medecin = :c"),
                                              {{QStringLiteral(":c"), code}}});
            Exiger(user.SauverAvecDroits(m_droits, false));
        });
    if (!reussi) {
        EchecValider();
        // Another station changed the user meanwhile: the editor shows the row as it now is.
        if (user.RechargerSiModifieAilleurs())
            ChampsToScreen(user);
        return;
    }
    // After success the pending state is reset, and lCode shows the code, which a new user
    // receives from the save.
    m_suppressions.clear();
    m_effacerMotPasse = false;
    lMotPasseEfface->hide();
    lCode->setText(QString::number(user.code_medecin));
    // Only a doctor is a locum: for a user who is no doctor the flag was saved cleared, and the
    // box shows it so, or the next apply would leave the box and the row disagreeing.
    chkRemplacant->setChecked(user.est_remplacant);
    SetModifie(false);
}

// The base apply runs first. A page still modified, because the apply was refused or declined, or
// a page with no user stops here.
void TfUserGestion::bExAppliquerClick() {
    TfOptGenericForm::bExAppliquerClick();
    if (Modifie() || !m_edite)
        return;
    // A user still in the selector's group only needs its row text and icon refreshed.
    if (codeGroupeSelecteur() == m_edite->code_groupe) {
        if (QListWidgetItem* ligne = lvUtilisateurs->currentItem()) {
            ligne->setText(libelleUtilisateur(*m_edite));
            ligne->setIcon(style()->standardIcon(m_edite->inactif == -1 ? QStyle::SP_BrowserStop
                                                                        : QStyle::SP_FileIcon));
        }
        return;
    }
    // The user has moved to another group, so it leaves this list: the editor is emptied and the
    // group reloaded.
    ViderEditeur();
    ChargerListeUtilisateurs();
}

// --- Buttons --------------------------------------------------------------------------------

void TfUserGestion::bAjouterUtilisateurClick() {
    const int code = codeGroupeSelecteur();
    // Creating needs a real group in the selector; a code of 0 or less means none is chosen.
    if (code <= 0) {
        MessageApp(this,
                   QStringLiteral("Vous devez sélectionner un groupe, (au dessus de la liste) "
                                  "pour pouvoir créer un utilisateur."),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    // The new user starts named NOUVEAU in the selected group. Ownership moves into
    // m_utilisateurs, and nothing reaches the database until Valider.
    auto nouveau = std::make_unique<TCMedecin>(m_contexte.Connexion(), &m_contexte.References());
    nouveau->nom = QStringLiteral("NOUVEAU");
    nouveau->code_groupe = code;
    nouveau->CalculerEstMedecin();
    TCMedecin* m = m_utilisateurs->Ajouter(std::move(nouveau));
    auto* ligne = new QListWidgetItem(QStringLiteral("NOUVEAU"), lvUtilisateurs);
    ligne->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    ligne->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(m)));
    // Making the row current goes through selectionUtilisateur, which may first offer to validate
    // the previous user.
    lvUtilisateurs->setCurrentItem(ligne);
}

void TfUserGestion::bhPrimClick() {
    QString erreur;
    // Writes the whole user list to the hPrim path; an error text from UserDat::Ecrire is shown.
    if (!UserDat::Ecrire(m_contexte.Connexion().Params().hPrim, *m_utilisateurs, erreur))
        ErreurApp(this, erreur, QStringLiteral("TfUserGestion.bhPrimClick"));
}

// The password goes only when the user is validated: leaving the user without validating keeps
// it.
void TfUserGestion::bEffacerMotPasseClick() {
    // Without an edited user the click does nothing.
    if (!m_edite)
        return;
    m_effacerMotPasse = true;
    lMotPasseEfface->show();
    SetModifie(true);
}

void TfUserGestion::BtPasserelleMedecinAddClick() {
    // Shows a message and puts focus on the field at fault; the checks below run in screen order.
    auto refuser = [this](const QString& texte, QWidget* champ) {
        MessageApp(this, texte, TitreApp, MsgFlag::Ok);
        champ->setFocus();
    };
    if (cbPasserelle->currentIndex() < 0)
        return refuser(QStringLiteral("Veuillez sélectionner une interface"), cbPasserelle);
    if (zPasserelleIdentifiant->text().isEmpty())
        return refuser(QStringLiteral("Veuillez indiquer votre identifiant pour cette interface"),
                       zPasserelleIdentifiant);
    if (zPasserelleMotPasse->text().isEmpty())
        return refuser(QStringLiteral("Veuillez indiquer un mot de passe pour cette interface"),
                       zPasserelleMotPasse);
    if (zPasserelleConfirmation->text().isEmpty())
        return refuser(QStringLiteral("Veuillez confirmer le mot de passe"),
                       zPasserelleConfirmation);
    if (!SecretsEgaux(zPasserelleMotPasse->text(), zPasserelleConfirmation->text()))
        return refuser(QStringLiteral("Les mots de passe ne sont pas identiques"),
                       zPasserelleConfirmation);
    // Without an edited user the add stops silently.
    if (!m_edite)
        return;
    // A login of a user not yet written would belong to nobody.
    if (m_edite->code_medecin <= 0)
        return refuser(QStringLiteral("Validez d'abord le nouvel utilisateur (bouton "
                                      "« Appliquer »), puis ajoutez ses identifiants."),
                       zPasserelleIdentifiant);
    const int codeInterface = cbPasserelle->currentData().toInt();
    const QString identifiant = zPasserelleIdentifiant->text();
    TCConnexion& cnx = m_contexte.Connexion();
    const QString lieu = QStringLiteral("TfUserGestion.BtPasserelleMedecinAddClick");
    // Receives the key of the written row, stored on the new list row so it can be deleted later.
    int cle = 0;
    TGardeVie garde;
    // One login may serve several users of a gateway (a practice-wide laboratory account).
    const bool reussi = ExecuterUnite(
        cnx, lieu, lieu, QStringLiteral("Erreur lors de l'ajout de l'identifiant.\r\nDétails : "),
        true, [&] {
            TCTSig_Medecin table(cnx);
            // The callback fills the row's fields before Enregistrer writes it.
            table.Enregistrer(cle, garde, QString(), [&](bool) {
                table.FieldByName(QStringLiteral("code_medecin"))
                    .SetAsInteger(m_edite->code_medecin);
                table.FieldByName(QStringLiteral("code_interface")).SetAsInteger(codeInterface);
                table.FieldByName(QStringLiteral("identifiant")).SetAsString(identifiant);
                table.FieldByName(QStringLiteral("mot_de_passe"))
                    .SetAsString(zPasserelleMotPasse->text());
            });
        });
    if (!reussi)
        return;
    // The row is added only after a successful write; the password edits are cleared and the
    // identifier is kept.
    ajouterLignePasserelle(cle, cbPasserelle->currentText(), identifiant,
                           zPasserelleMotPasse->text());
    zPasserelleMotPasse->clear();
    zPasserelleConfirmation->clear();
}

void TfUserGestion::BtPasserelleMedecinDelClick() {
    QListWidgetItem* ligne = lvPasserelles->currentItem();
    // A current row that is not selected is not deleted.
    if (!ligne || !ligne->isSelected())
        return;
    if (MessageApp(this, QStringLiteral("Confirmez-vous la suppression ? "), TitreApp,
                   MsgFlag::OuiNon | MsgFlag::Question) != MsgResultat::Oui)
        return;
    // Only queued: the row is deleted from the database at the next Valider. If the user is left
    // without validating, the queue is dropped and the row reappears on the next load.
    m_suppressions.append(ligne->data(Qt::UserRole).toInt());
    delete ligne;
    SetModifie(true);
}

void TfUserGestion::bAccesDMPClick() {
    // Needs both the access callback and an edited user.
    if (!m_accesDMP || !m_edite)
        return;
    // The option is keyed by code_medecin, which a user not yet written lacks.
    if (m_edite->code_medecin <= 0) {
        MessageApp(this,
                   QStringLiteral("Validez d'abord le nouvel utilisateur (bouton « Appliquer »)."),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    TCOptionItem option(m_contexte.Connexion());
    // When no DMP_CONFIG option exists for this user, a fresh one is prepared with code 0 and
    // empty values.
    if (!option.Charger(m_edite->code_medecin, QStringLiteral("DMP_CONFIG"), true)) {
        option.code_param_medecin = 0;
        option.mnemonique = QStringLiteral("DMP_CONFIG");
        option.code_medecin = m_edite->code_medecin;
        option.valeur_num = 0;
        option.valeur_chaine.clear();
    }
    QString texte = option.valeur_chaine;
    // The callback edits the text; false saves nothing.
    if (!m_accesDMP(this, texte))
        return;
    option.valeur_chaine = texte;
    option.Sauver(true);
}

void TfUserGestion::bLireCPSClick() {
    // Reading goes through TLectureCPS, whose signals update the waiting panel and the card link
    // field.
    if (m_lecture)
        m_lecture->Lire();
}

// The current password first, then the new one twice. False when the operation ends.
bool TfUserGestion::changerMotPasseCompte(bool doctor, QString& nouveau) {
    TCMedecins& medecins = m_contexte.Medecins();
    // The doctor prompt for the doctor account, the supervisor prompt otherwise.
    auto demander = [&](int mode, QString& texte) {
        return doctor ? DemanderMotPasseDoctor(medecins, mode, texte)
                      : DemanderMotPasseSuperviseur(medecins, mode, texte);
    };
    QString actuel, confirmation;
    // The current password is checked in ReSaisir mode; it is blanked right after, whatever the
    // result.
    const bool accepte = demander(ModeSuperPass::ReSaisir, actuel);
    actuel.fill(QLatin1Char(' '));
    if (!accepte)
        return false;
    // The return values are ignored: the new password and its confirmation are only typed, not
    // checked.
    demander(ModeSuperPass::Nouveau, nouveau);
    demander(ModeSuperPass::Confirmer, confirmation);
    bool fini = false;
    // An empty entry in either prompt abandons the change, as cancelling does.
    if (nouveau.isEmpty() || confirmation.isEmpty()) {
        MessageApp(this, kAbandon, TitreApp, MsgFlag::Ok);
        fini = true;
    } else if (!SecretsEgaux(nouveau, confirmation)) {
        MessageApp(this,
                   QStringLiteral("Les 2 saisies sont différentes ?\r\n") + kAbandon +
                       QStringLiteral("\r\nL'ancien mot de passe reste actif."),
                   TitreApp, MsgFlag::Ok);
        fini = true;
    }
    // True only when both entries are non-empty and equal; nouveau then holds the new password for
    // the caller.
    confirmation.fill(QLatin1Char(' '));
    return !fini;
}

void TfUserGestion::bChangerMotPasseClick() {
    if (!m_edite)
        return;
    TCMedecins& medecins = m_contexte.Medecins();
    TCMedecin* superviseur = medecins.Superviseur();
    TCMedecin* doctor = medecins.Doctor();
    TCMedecin* compte = nullptr;
    // The edited user is matched to the supervisor or doctor account by code_medecin; any other
    // user has no service account.
    if (superviseur && superviseur->code_medecin == m_edite->code_medecin)
        compte = superviseur;
    else if (doctor && doctor->code_medecin == m_edite->code_medecin)
        compte = doctor;
    QString nouveau;
    // Only a service account goes through the three prompts. For any other user nouveau stays
    // empty, so the password is saved empty.
    if (compte && !changerMotPasseCompte(compte == doctor, nouveau))
        return;
    const QString ancien = m_edite->mot_passe_medecin;
    m_edite->mot_passe_medecin = nouveau;
    // On a failed save, a reload that succeeds refreshes the editor from the row; otherwise the
    // previous password is put back in the object.
    const bool reussi = m_edite->Sauver(true);
    if (!reussi && m_edite->Recharge())
        ChampsToScreen(*m_edite);
    else if (!reussi)
        m_edite->mot_passe_medecin = ancien;
    // Later checks of this run read the program's list.
    else if (compte)
        compte->mot_passe_medecin = nouveau;
    // Blanks the new password once it is stored.
    nouveau.fill(QLatin1Char(' '));
}

void TfUserGestion::supprimerPositions(const QString& condition) {
    // Without an edited user there is nothing to delete, so the click only beeps.
    if (!m_edite) {
        QApplication::beep();
        return;
    }
    const QString lieu = QStringLiteral("TfUserGestion.bDelPosGloClick");
    const bool reussi = ExecuterUnite(
        m_contexte.Connexion(), lieu, lieu,
        QStringLiteral("Erreur lors de la suppression des sauvegardes de positions\r\nmessage : "),
        true, [&] {
            // Deletes the edited user's rows of OPT_PARAM_ECRAN that match the condition, keeping
            // history of window name and station. Both buttons report under the bDelPosGloClick
            // place name.
            SupprimerAvecHistorique(m_contexte.Connexion(),
                                    {QStringLiteral("OPT_PARAM_ECRAN"),
                                     {QStringLiteral("code_param_ecran")},
                                     {QStringLiteral("nom_fenetre"), QStringLiteral("station")},
                                     QStringLiteral("(code_medecin = :code) AND ") + condition,
                                     {{QStringLiteral(":code"), m_edite->code_medecin}}});
        });
    // The confirmation shows only on success.
    if (reussi)
        MessageApp(this, QStringLiteral("Position des fenêtres réinitialisées."), TitreApp,
                   MsgFlag::Ok);
}

void TfUserGestion::bDelPosGloClick() {
    // The glossary window's saved position.
    supprimerPositions(QStringLiteral("(nom_fenetre = 'glossaire')"));
}

void TfUserGestion::bDelPosInterviewClick() {
    // Every window whose name begins with "qs" or "qp".
    supprimerPositions(QStringLiteral("((nom_fenetre LIKE 'qs%') OR (nom_fenetre LIKE 'qp%'))"));
}

// --- The system group -----------------------------------------------------------------------

void TfUserGestion::VerifierGroupeSysteme() {
    // Any failure in the steps below, including the thrown EErreur, ends in one error message that
    // carries MessageErreurCourante.
    try {
        TCReferences& references = m_contexte.References();
        TCRefGroupeItem* systeme = nullptr;
        // Finds the first group with the system label.
        for (int i = 0; i < references.NbGroupes() && !systeme; ++i)
            if (estLibelleSysteme(references.Groupe(i)->libelle))
                systeme = references.Groupe(i);
        if (!systeme) {
            // Without one, a group labelled "système" is added and the references are saved. A
            // code still 0 or less after the save means it was not created.
            systeme = new TCRefGroupeItem(0, QStringLiteral("système"), 0, 0, QVariant(1));
            references.AjouterGroupe(systeme);
            TCRefGroupeItem::Sauver(references, true);
            if (systeme->code <= 0)
                throw EErreur(
                    QStringLiteral("Erreur interne : impossible de créer le groupe système"));
        }
        TCMedecins& medecins = m_contexte.Medecins();
        // The supervisor and doctor accounts, when present, are moved into the system group, and
        // each moved account is saved at once.
        for (TCMedecin* compte : {medecins.Superviseur(), medecins.Doctor()}) {
            if (!compte || compte->code_groupe == systeme->code)
                continue;
            compte->code_groupe = systeme->code;
            compte->Sauver(true);
        }
    } catch (...) {
        ErreurApp(this,
                  QStringLiteral("Erreur lors de la mise en place du groupe "
                                 "d'administration.\r\nDétails : ") +
                      MessageErreurCourante(),
                  QStringLiteral("TfUserGestion.VerifierGroupeSysteme"));
    }
}
