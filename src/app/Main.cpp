#include "app/Main.h"

#include "core/Application.h"
#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Globales.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "platform/Plateforme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolBox>
#include <QVBoxLayout>

namespace {
const QString kTitreApp = QStringLiteral("*APP*");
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
const QString kConnexionIndisponible = QStringLiteral(
    "Les paramètres de connexion sont complets.\r\n"
    "La connexion à la base de données n'est pas encore disponible dans cette version.");
} // namespace

TPanneauBascule::TPanneauBascule(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pBascule"));
    setFixedWidth(6);
    setCursor(Qt::SplitHCursor);
}

void TPanneauBascule::mouseDoubleClickEvent(QMouseEvent*) {
    Q_EMIT doubleClic();
}

TfMain::TfMain(QWidget* parent) : QMainWindow(parent) {
    Globales::creer();
    setObjectName(QStringLiteral("fMain"));
    AppNames().Programme = QStringLiteral("TavAdmin");
    SuperviseurDeverrouille = false;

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
    tStart->setInterval(250);
    connect(tStart, &QTimer::timeout, this, &TfMain::Demarrer);

    if (LigneCommande::texteMinuscule().contains(QLatin1String("-uacmode")))
        nbMain->setCurrentIndex(1);
    setWindowTitle(QStringLiteral("Administration et Paramétrage de Salvío"));
    setWindowState(Qt::WindowMaximized);
}

TfMain::~TfMain() {
    delete m_page;
    Globales::liberer();
    Plateforme::aide().fermerTout();
}

QStringList TfMain::PagesBarre() {
    return {QStringLiteral("Paramètres Personnels"), QStringLiteral("Paramètres de la Station"),
            QStringLiteral("Paramètres du Groupe"), QStringLiteral("Paramètres Globaux")};
}

QWidget* TfMain::construireBarre() {
    m_barre = new QWidget(this);
    m_barre->setObjectName(QStringLiteral("pBarre"));
    m_barre->setFixedWidth(190);
    nbMain = new QToolBox(m_barre);
    nbMain->setObjectName(QStringLiteral("nbMain"));
    const QStringList noms = {QStringLiteral("nbpPersonnel"), QStringLiteral("nbpStation"),
                              QStringLiteral("nbpGroupe"), QStringLiteral("nbpGlobal")};
    const QStringList titres = PagesBarre();
    for (int i = 0; i < titres.size(); ++i) {
        auto* page = new QWidget(nbMain);
        page->setObjectName(noms[i]);
        nbMain->addItem(page, titres[i]);
    }
    // Enabled once a user is identified.
    nbMain->setEnabled(false);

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
    pMain->layout()->addWidget(page);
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
    Plateforme::aide().ouvrir(page ? page->property("Tag").toInt() : 1);
}

bool TfMain::LireCodeUtilisateur(const QStringList& arguments, int& code) {
    code = 0;
    for (const QString& argument : arguments) {
        if (!argument.toLower().contains(QLatin1String("-user")))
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
        Application::demanderArret();
    } catch (const std::exception& e) {
        ErreurApp(nullptr, QString::fromLocal8Bit(e.what()), QStringLiteral("TfMain.Demarrer"));
        Application::demanderArret();
    }
}

void TfMain::executerDemarrage() {
    afficherEtape(QStringLiteral("Chargement des paramètres ..."));
    TCCnxParam& params = Connexion->Params();
    params.Charger(false);
    afficherEtape(QStringLiteral("Analyse des paramètres ..."));
    if (!params.FichierCentralAccessible())
        return arreter(kFichierCentralInaccessible);
    if (!params.Valider())
        return arreter(kParametresIncomplets);

    // Connection (driver set-up, interactive connect), then the reference cache and the
    // history list: they come with the database access.

    if (!LireCodeUtilisateur(LigneCommande::arguments(), m_codeUtilisateur))
        return arreter(kUtilisateurInvalide);

    // Practice-wide options, login (imposed user when the code is positive), then the
    // navigation bar is enabled.
    arreter(kConnexionIndisponible);
}

void TfMain::afficherEtape(const QString& texte) {
    pConnexion->setText(texte);
    pConnexion->show();
    pConnexion->repaint();
}

void TfMain::arreter(const QString& message) {
    MessageApp(this, message, kTitreApp, MsgFlag::Ok);
    Application::demanderArret();
}
