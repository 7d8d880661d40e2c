#include "app/Main.h"

#include "app/Navigation.h"
#include "contexte/Contexte.h"
#include "core/Application.h"
#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Historique.h"
#include "core/Messages.h"
#include "core/Schema.h"
#include "core/StrMan.h"
#include "platform/Plateforme.h"
#include "settings/COption.h"
#include "settings/CStyle.h"
#include "ui/Aide.h"
#include "ui/OptGenericForm.h"
#include "ui/UACWarning.h"
#include "users/CJetonRelance.h"
#include "users/CMedecin.h"
#include "users/CMotDePasse.h"
#include "users/Login.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kFichierCentralInaccessible =
    QStringLiteral("Impossible d'accéder au fichier central de paramértage.\r\n"
                   "Vérifiez vos connexions réseau.");
const QString kParametresIncomplets = QStringLiteral(
    "Les paramètres d'accès à la base de données ne sont pas complet.\r\n"
    "Voyez votre administrateur ou utiliser l'outil de configuration des postes clients "
    "Taravél (TCliConfig)");
const QString kUtilisateurInvalide =
    QStringLiteral("Le paramètre -user doit être suivi de \"=\" et du code numérique d'un "
                   "utilisateur (par exemple -user=7).");
const QString kMotPasseSuperviseur =
    QStringLiteral("Il faut le mode de passe Superviseur pour accédé à cette fonction");
const QString kNonImplementee = QStringLiteral("Cette fontion n'est pas implémentée !");
const QString kLieuDemarrage = QStringLiteral("TfMain.Demarrer");
const int kPageStation = 1;
const int kPageGlobale = 3;

// The login: the dialog, or the user named by "-user=" whose password is still asked, unless
// the instance that relaunched this one handed the login over ("-jeton="). True when a user
// was identified.
bool identifierUtilisateur(TContexte& contexte, QWidget* fenetre, int codeUtilisateur) {
    TfLogin login(contexte, fenetre);
    if (codeUtilisateur > 0) {
        login.CodeUtilisateurImpose = codeUtilisateur;
        login.JetonRelance = TCJetonRelance::LireArgument(LigneCommande::arguments());
        login.bOkClick();
    } else {
        login.CodeUtilisateurImpose = 0;
        login.exec();
    }
    return contexte.UtilisateurCourant() != nullptr;
}
} // namespace

TPanneauBascule::TPanneauBascule(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pBascule"));
    setFixedWidth(8);
    setCursor(Qt::SplitHCursor);
    setToolTip(QStringLiteral("Double-cliquez pour afficher ou masquer la barre de navigation"));
}

// A grip in the middle of the strip shows where to double-click.
void TPanneauBascule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    p.setPen(palette().dark().color());
    p.drawLine(0, 0, 0, height());
    p.drawLine(width() - 1, 0, width() - 1, height());
    const int x = width() / 2 - 1;
    for (int y = height() / 2 - 20; y <= height() / 2 + 20; y += 5)
        p.fillRect(x, y, 2, 2, palette().dark());
}

void TPanneauBascule::mouseDoubleClickEvent(QMouseEvent*) {
    Q_EMIT doubleClic();
}

TfMain::TfMain(TContexte& contexte, const QList<TEntreeNavigation>* table, QWidget* parent)
    : QMainWindow(parent), m_contexte(contexte), m_table(table ? *table : TableNavigation()) {
    setObjectName(QStringLiteral("fMain"));
    AppNames().Programme = QStringLiteral("TavAdmin");
    m_contexte.SuperviseurDeverrouille = false;
    crochets.demanderMotPasseSuperviseur = [this](int mode, QString& texte) {
        return DemanderMotPasseSuperviseur(m_contexte.Medecins(), mode, texte);
    };
    crochets.codeUtilisateurCourant = [this] { return m_contexte.CodeUtilisateurCourant(); };
    // The elevated instance logs the same user in without asking the password again.
    crochets.argumentJetonRelance = [this] {
        return TCJetonRelance::Argument(m_contexte.CodeUtilisateurCourant());
    };

    auto* centre = new QWidget(this);
    auto* l = new QHBoxLayout(centre);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(construireBarre());
    pBascule = new TPanneauBascule(centre);
    connect(pBascule, &TPanneauBascule::doubleClic, this,
            [this] { m_barre->setVisible(m_barre->isHidden()); });
    l->addWidget(pBascule);
    construirePanneauPrincipal();
    l->addWidget(pMain, 1);
    setCentralWidget(centre);

    tStart = new QTimer(this);
    tStart->setObjectName(QStringLiteral("tStart"));
    tStart->setSingleShot(true);
    // The start-up runs as soon as the window has been shown, from the event loop.
    tStart->setInterval(0);
    connect(tStart, &QTimer::timeout, this, &TfMain::Demarrer);

    if (LigneCommande::texteMinuscule().contains(QLatin1String("-uacmode")))
        nbMain->setCurrentIndex(1);
    setWindowTitle(QStringLiteral("Administration et Paramétrage de Salvío"));
    // The whole screen also where no window manager maximises the window.
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        setGeometry(ecran->availableGeometry());
    setWindowState(Qt::WindowMaximized);
}

TfMain::~TfMain() {
    delete m_page;
    Plateforme::aide().fermerTout();
}

QStringList TfMain::PagesBarre() {
    return {QStringLiteral("Paramètres Personnels"), QStringLiteral("Paramètres de la Station"),
            QStringLiteral("Paramètres du Groupe"), QStringLiteral("Paramètres Globaux")};
}

QWidget* TfMain::construireBarre() {
    m_barre = new QWidget(this);
    m_barre->setObjectName(QStringLiteral("pBarre"));
    nbMain = new QToolBox(m_barre);
    nbMain->setObjectName(QStringLiteral("nbMain"));
    const QStringList noms = {QStringLiteral("nbpPersonnel"), QStringLiteral("nbpStation"),
                              QStringLiteral("nbpGroupe"), QStringLiteral("nbpGlobal")};
    const QStringList titres = PagesBarre();
    for (int i = 0; i < titres.size(); ++i) {
        QWidget* page = construirePageBarre();
        page->setObjectName(noms[i]);
        nbMain->addItem(page, titres[i]);
    }
    connect(nbMain, &QToolBox::currentChanged, this, &TfMain::remplirPageBarre);
    // Enabled, and its first page filled, once a user is identified: the login dialog does
    // not wait for pictures that nobody can click yet.
    nbMain->setEnabled(false);
    // Wide enough for the longest bar page caption and its tab's arrow and margins.
    int largeur = 190;
    for (const QString& t : titres)
        largeur = std::max(largeur, nbMain->fontMetrics().horizontalAdvance(t) + 56);
    m_barre->setFixedWidth(largeur);

    pVersion = new QLabel(QStringLiteral("ver X.Y.zzz"), m_barre);
    pVersion->setObjectName(QStringLiteral("pVersion"));
    pVersion->setFrameShape(QFrame::Panel);
    pVersion->setFrameShadow(QFrame::Sunken);
    pVersion->setAlignment(Qt::AlignCenter);
    pVersion->setText(QStringLiteral("ver : ") + VersionFichier());

    auto* l = new QVBoxLayout(m_barre);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(nbMain, 1);
    l->addWidget(pVersion);
    return m_barre;
}

// The button's picture, or a plain tile with the caption's initial when there is none.
QIcon TfMain::iconeBouton(const TEntreeNavigation& entree) const {
    // Through QPixmap, the picture read here is the one the graphics container reuses.
    if (QFile::exists(entree.icone))
        return QIcon(QPixmap(entree.icone));
    QPixmap tuile(48, 48);
    tuile.fill(QColor(0x3a, 0x6e, 0xa5));
    QPainter p(&tuile);
    p.setPen(Qt::white);
    QFont police = p.font();
    police.setPixelSize(28);
    police.setBold(true);
    p.setFont(police);
    p.drawText(tuile.rect(), Qt::AlignCenter, entree.libelle.left(1));
    return QIcon(tuile);
}

// A bar page; the tool box shows it in a scroll area of its own, with a scroll bar when its
// buttons do not fit.
QWidget* TfMain::construirePageBarre() {
    return new QWidget(nbMain);
}

// A bar page gets its buttons when it is first shown (or asked for one): the start-up builds
// only those of the page it shows.
void TfMain::remplirPageBarre(int pageBarre) {
    QWidget* boutons = nbMain->widget(pageBarre);
    if (!boutons || boutons->layout())
        return;
    auto* l = new QVBoxLayout(boutons);
    for (const TEntreeNavigation& e : m_table) {
        if (e.pageBarre != pageBarre)
            continue;
        auto* b = new QToolButton(boutons);
        b->setObjectName(e.nomObjet);
        b->setText(e.libelle);
        b->setIcon(iconeBouton(e));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QToolButton::clicked, this, [this, bouton = e.bouton] { ClicBouton(bouton); });
        l->addWidget(b);
        b->show(); // the page may already be on screen
    }
    l->addStretch(1);
}

QToolButton* TfMain::BoutonNavigation(int pageBarre, int bouton) {
    const TEntreeNavigation* e = EntreeNavigation(m_table, pageBarre, bouton);
    if (e)
        remplirPageBarre(pageBarre);
    QWidget* page = e ? nbMain->widget(pageBarre) : nullptr;
    return page ? page->findChild<QToolButton*>(e->nomObjet) : nullptr;
}

void TfMain::ActiverNavigation() {
    remplirPageBarre(nbMain->currentIndex());
    nbMain->setEnabled(true);
}

void TfMain::ClicBouton(int bouton) {
    try {
        executerClic(bouton);
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfMain.ClicBouton"));
    } catch (const std::exception& e) {
        ErreurApp(this, QString::fromLocal8Bit(e.what()), QStringLiteral("TfMain.ClicBouton"));
    }
}

void TfMain::executerClic(int bouton) {
    const int pageBarre = nbMain->currentIndex();
    if (bouton == m_boutonCourant && pageBarre == m_pageCourante && m_page)
        return;
    if (pageBarre == kPageGlobale && !superviseurAccorde())
        return;
    if (elevationNecessaire(pageBarre)) {
        if (TfUACWarning::Demander(this))
            RelancerEnAdministrateur();
        return;
    }
    m_boutonCourant = bouton;
    m_pageCourante = pageBarre;
    pMain->setToolTip(QString());
    if (auto* page = qobject_cast<TfOptGenericForm*>(m_page.data()))
        page->ConfirmerModifications();
    const TEntreeNavigation* entree = EntreeNavigation(m_table, pageBarre, bouton);
    if (!entree || !entree->fabrique) {
        MessageApp(this, kNonImplementee, TitreApp, MsgFlag::Ok);
        return;
    }
    ouvrirPage(*entree);
}

// Asked once per run: once given, the password is not asked again.
bool TfMain::superviseurAccorde() {
    bool& deverrouille = m_contexte.SuperviseurDeverrouille;
    if (deverrouille)
        return true;
    QString texte;
    deverrouille = crochets.demanderMotPasseSuperviseur &&
                   crochets.demanderMotPasseSuperviseur(ModeSuperPass::Verifier, texte);
    texte.fill(QLatin1Char(' '));
    if (!deverrouille)
        MessageApp(this, kMotPasseSuperviseur, TitreApp, MsgFlag::Ok);
    return deverrouille;
}

// The station pages need administrator rights on Windows after XP; an elevated instance was
// started with "-uacmode".
bool TfMain::elevationNecessaire(int pageBarre) const {
    return pageBarre == kPageStation && VersionWindows() == 8 &&
           !LigneCommande::texteMinuscule().contains(QLatin1String("-uacmode"));
}

void TfMain::RelancerEnAdministrateur() {
    const Crochets& c = crochets;
    const int code = c.codeUtilisateurCourant ? c.codeUtilisateurCourant() : 0;
    const QString fichier = QLatin1Char('"') +
                            JoindreChemin(DossierApplication(), QStringLiteral("tavadmin")) +
                            QLatin1Char('"');
    QString parametres =
        QStringLiteral(" -uacmode -user=") + QString::number(code) + QStringLiteral(" -ini=\"") +
        CheminUNC(m_contexte.Connexion().Params().ParamFileName) + QLatin1Char('"');
    const QString jeton = c.argumentJetonRelance ? c.argumentJetonRelance() : QString();
    if (!jeton.isEmpty())
        parametres += QLatin1Char(' ') + jeton;
    try {
        LancerEnAdministrateur(fichier, parametres);
    } catch (const EErreur& e) {
        // Nobody will use the token: it must not stay valid meanwhile.
        TCJetonRelance::Abandonner(jeton);
        MessageApp(this, e.message(), TitreApp, MsgFlag::Ok | MsgFlag::Erreur);
        return;
    } catch (...) {
        TCJetonRelance::Abandonner(jeton);
        throw;
    }
    Application::demanderArret();
}

// The page of that class stays; any other is freed and the new one takes the main panel. The
// table gives the page its caption (unless the page gave itself one) and its help context.
void TfMain::ouvrirPage(const TEntreeNavigation& entree) {
    if (m_page && QLatin1String(m_page->metaObject()->className()) == entree.classe)
        return;
    delete m_page;
    TfOptGenericForm* page = entree.fabrique(m_contexte, this);
    page->hide();
    if (page->windowTitle().isEmpty())
        page->setWindowTitle(entree.titrePage);
    if (page->Tag() == 0)
        page->SetTag(entree.aide);
    setWindowTitle(QStringLiteral("Administration ") + AppNames().Produit + QStringLiteral(" ( ") +
                   page->windowTitle() + QStringLiteral(" )"));
    PlacerPage(page);
    page->setFocus();
}

void TfMain::construirePanneauPrincipal() {
    pMain = new QWidget(this);
    pMain->setObjectName(QStringLiteral("pMain"));
    auto* l = new QVBoxLayout(pMain);
    l->setContentsMargins(0, 0, 0, 0);
    pConnexion = new QLabel(QStringLiteral("Initialisations..."), pMain);
    pConnexion->setObjectName(QStringLiteral("pConnexion"));
    pConnexion->setFrameShape(QFrame::Panel);
    pConnexion->setFrameShadow(QFrame::Raised);
    pConnexion->setAlignment(Qt::AlignCenter);
    pConnexion->setMinimumSize(320, 60);
    pConnexion->hide();
    l->addWidget(pConnexion, 0, Qt::AlignCenter);
}

void TfMain::PlacerPage(QWidget* page) {
    if (m_page == page)
        return;
    delete m_page;
    m_page = page;
    if (!page)
        return;
    page->setParent(pMain);
    page->setWindowFlags(Qt::Widget);
    static_cast<QBoxLayout*>(pMain->layout())->addWidget(page, 1);
    // A page that closes itself is freed: the panel is then empty.
    if (auto* opt = qobject_cast<TfOptGenericForm*>(page))
        connect(opt, &TfOptGenericForm::fermee, this, [this, opt] {
            if (m_page == opt)
                m_page = nullptr;
        });
    page->show();
}

bool TfMain::event(QEvent* evenement) {
    if (evenement->type() == QEvent::WindowActivate)
        activation();
    return QMainWindow::event(evenement);
}

// Off a desktop (offscreen) the window may never be activated: being shown counts as well.
void TfMain::showEvent(QShowEvent* evenement) {
    QMainWindow::showEvent(evenement);
    activation();
}

void TfMain::activation() {
    if (!m_premiereActivation)
        return;
    m_premiereActivation = false;
    tStart->start();
}

void TfMain::keyPressEvent(QKeyEvent* evenement) {
    if (evenement->key() == Qt::Key_F1 && evenement->modifiers() == Qt::NoModifier) {
        Aide();
        evenement->accept();
        return;
    }
    QMainWindow::keyPressEvent(evenement);
}

void TfMain::Aide() {
    QWidget* page = m_page;
    if (page && page->property("gereF1").toBool())
        return;
    AfficherAide(this, page ? page->property("Tag").toInt() : 1);
}

bool TfMain::LireCodeUtilisateur(const QStringList& arguments, int& code) {
    code = 0;
    for (const QString& argument : arguments) {
        // The option's name starts the argument: a path of another option (-ini="/x/-user/...")
        // may contain the same letters.
        if (!argument.startsWith(QLatin1String("-user"), Qt::CaseInsensitive))
            continue;
        const int egal = argument.indexOf(QLatin1Char('='));
        if (egal < 0)
            return false;
        bool ok = false;
        code = argument.mid(egal + 1).trimmed().toInt(&ok);
        if (!ok) {
            code = 0;
            return false;
        }
    }
    return true;
}

void TfMain::Demarrer() {
    tStart->stop();
    try {
        executerDemarrage();
    } catch (const EErreur& e) {
        ErreurApp(nullptr, e.message(), QStringLiteral("TfMain.Demarrer"));
        Application::definirCodeSortie(1);
        Application::demanderArret();
    } catch (const std::exception& e) {
        ErreurApp(nullptr, QString::fromLocal8Bit(e.what()), QStringLiteral("TfMain.Demarrer"));
        Application::definirCodeSortie(1);
        Application::demanderArret();
    }
}

void TfMain::executerDemarrage() {
    afficherEtape(QStringLiteral("Chargement des paramètres ..."));
    chargerParametres();
    afficherEtape(QStringLiteral("Analyse des paramètres ..."));
    TCCnxParam& params = m_contexte.Connexion().Params();
    if (!params.FichierCentralAccessible())
        return arreter(kFichierCentralInaccessible);
    if (!params.Valider())
        return arreter(kParametresIncomplets);

    afficherEtape(QStringLiteral("Connexion en cours ..."));
    if (!connecter())
        return arreter(QString());
    if (crochets.apresConnexion)
        crochets.apresConnexion();
    afficherEtape(QStringLiteral("Connexion établie."));
    pConnexion->hide();
    avertirTablesHorsInnoDB();
    // Saved window placements are kept per screen size.
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        TCPositionFenetre::DefinirTailleEcran(ecran->size().width(), ecran->size().height());

    if (!LireCodeUtilisateur(LigneCommande::arguments(), m_codeUtilisateur))
        return arreter(kUtilisateurInvalide);
    chargerDonnees();
    if (Application::arretDemande())
        return;
    verifierHistorique();

    if (!identifierUtilisateur(m_contexte, this, m_codeUtilisateur))
        return Application::demanderArret();
    ActiverNavigation();
}

// The practice options, then the users and their groups that the login lists, in one
// transaction: on Firebird each transaction start writes the database header to disk. A
// failure has shown its own message; the login then reads the users again by itself.
void TfMain::chargerDonnees() {
    const QString texte =
        QStringLiteral("Erreur au chargement des options globales.\r\nDétails : ");
    ExecuterUnite(m_contexte.Connexion(), kLieuDemarrage, kLieuDemarrage, texte, true, [this] {
        // Finds the history's table in the same transaction (it is created afterwards if need be).
        m_contexte.Connexion().Historique().Verifier();
        Exiger(m_contexte.GlobaleOption().Charger());
        if (!Application::arretDemande())
            m_contexte.Medecins().Count();
    });
}

// A station whose registry lacks the connection section cannot be read: the error is shown,
// then the completeness check reports the missing parameters as for any incomplete station.
void TfMain::chargerParametres() {
    try {
        m_contexte.Connexion().Params().Charger(false);
    } catch (const EErreur& e) {
        ErreurApp(nullptr, e.message(), QStringLiteral("TfMain.Demarrer"));
    }
}

// An error of the driver set-up or of the connection is not shown here: the retry question
// was the last word to the user, and only the connection state decides.
bool TfMain::connecter() {
    try {
        m_contexte.Connexion().Parametrer();
        m_contexte.Connexion().Connecter(true);
    } catch (const std::exception&) {
    }
    repaint();
    return m_contexte.Connexion().EstConnecte();
}

// Before the login writes anything: the history's tables are found or created. A station whose
// account cannot create them works as before, and says so once in the run.
void TfMain::verifierHistorique() {
    THistorique& historique = m_contexte.Connexion().Historique();
    historique.Auteur().poste = NomOrdinateur();
    if (historique.Verifier() == THistorique::Etat::Absent)
        MessageApp(this, historique.RaisonAbsence(), TitreApp, MsgFlag::Ok | MsgFlag::Information);
}

void TfMain::avertirTablesHorsInnoDB() {
    QStringList tables;
    try {
        tables = Schema::TablesHorsInnoDB(m_contexte.Connexion());
    } catch (const EErreur&) {
        // The failed read has shown its message; the check does not stop the start-up.
        return;
    }
    const QString avertissement = Schema::AvertissementHorsInnoDB(tables);
    if (!avertissement.isEmpty())
        MessageApp(this, avertissement, TitreApp, MsgFlag::Ok | MsgFlag::Avertissement);
}

void TfMain::afficherEtape(const QString& texte) {
    pConnexion->setText(texte);
    pConnexion->show();
    pConnexion->repaint();
}

// The run could not start: a failure for whoever launched it (a script reads the exit code).
void TfMain::arreter(const QString& message) {
    if (!message.isEmpty())
        MessageApp(this, message, TitreApp, MsgFlag::Ok);
    Application::definirCodeSortie(1);
    Application::demanderArret();
}
