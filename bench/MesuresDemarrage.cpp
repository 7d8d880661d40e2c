#include "MesuresDemarrage.h"

#include "Rapport.h"

#include "app/Main.h"
#include "app/Navigation.h"
#include "contexte/Contexte.h"
#include "core/Application.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "platform/Plateforme.h"
#include "platform/ProfilPriveFichiers.h"
#include "platform/RegistreFichiers.h"
#include "ui/Start.h"
#include "ui/WrkGraphics.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMainWindow>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kNomLogin = QStringLiteral("fLogin");
const QString kNomDialogueReference = QStringLiteral("dUtilisateurs");
const QString kConnexionReference = QStringLiteral("demarrage-reference");
// A start-up that shows no dialog ends the run instead of hanging the measures.
constexpr int kDelaiMaximum = 60000;

// Starts its clock when made; stops it when the dialog of that name has been shown (the
// program fills its list as the dialog is shown, so the clock stops at the next turn of the
// event loop, for both sides alike), then cancels that dialog so that the run ends.
class TGuetteurDialogue : public QObject {
public:
    explicit TGuetteurDialogue(QString nom) : m_nom(std::move(nom)) {
        qApp->installEventFilter(this);
        QTimer::singleShot(kDelaiMaximum, this, [] { QCoreApplication::exit(1); });
        m_chrono.start();
    }
    ~TGuetteurDialogue() override { qApp->removeEventFilter(this); }

    bool vu() const { return m_secondes > 0; }
    double secondes() const { return m_secondes; }

    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() == QEvent::Show && !m_montre && objet->isWidgetType() &&
            objet->objectName() == m_nom) {
            m_montre = true;
            QPointer<QDialog> dialogue = qobject_cast<QDialog*>(objet);
            QMetaObject::invokeMethod(
                this, [this, dialogue] { arreter(dialogue); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void arreter(QDialog* dialogue) {
        m_secondes = m_chrono.nsecsElapsed() / 1e9;
        if (!dialogue)
            return;
        if (auto* annuler = dialogue->findChild<QPushButton*>(QStringLiteral("bCancel")))
            annuler->click();
        else
            dialogue->reject();
    }

    QString m_nom;
    QElapsedTimer m_chrono;
    bool m_montre = false;
    double m_secondes = 0;
};

// The demo station in place of the bench's own for the life of the object.
class TStationDemo {
public:
    explicit TStationDemo(const TDemoMesure& demo)
        : m_registre(demo.station() + QStringLiteral("/utilisateur.reg"),
                     demo.station() + QStringLiteral("/machine.reg")),
          m_profils(demo.station() + QStringLiteral("/windows")) {
        Plateforme::definirRegistre(&m_registre);
        Plateforme::definirProfils(&m_profils);
    }
    ~TStationDemo() {
        Plateforme::definirRegistre(nullptr);
        Plateforme::definirProfils(nullptr);
    }

private:
    TRegistreFichiers m_registre;
    TProfilPriveFichiers m_profils;
};

// What the program does from its start to the login dialog, as ExecuterProgramme does it: the
// station files read, the context, the shared pictures, the main window shown, whose start-up
// sequence reads the station, connects, loads the practice options, then opens the login,
// which loads the users and groups. The dialog is cancelled, which ends the run.
double demarrerTavAdmin(const TDemoMesure& demo) {
    // Each side starts with Qt's pixmap cache empty, as a new process does.
    QPixmapCache::clear();
    Application::reinitialiserArret();
    LigneCommande::definir({});
    TGuetteurDialogue guetteur(kNomLogin);
    {
        TStationDemo station(demo);
        TContexte contexte;
        TfMain fenetre(contexte);
        TfWrkGraphics graphiques;
        graphiques.DefinirSourcesImages(IconesNavigation());
        TfStart start;
        fenetre.show();
        QApplication::exec();
    }
    Application::reinitialiserArret();
    if (!guetteur.vu())
        throw EErreur(QStringLiteral("Le dialogue d'identification n'est pas apparu."));
    return guetteur.secondes();
}

// The database and login the program reads from the demo station, which the baseline uses too.
struct TAcces {
    QString base, utilisateur, motDePasse;
};

TAcces lireAcces(const TDemoMesure& demo) {
    TStationDemo station(demo);
    TContexte contexte;
    TCCnxParam& p = contexte.Connexion().Params();
    p.Charger(false);
    return {p.DataBaseName, p.Login, p.PassWord};
}

// The baseline's start-up once its window is shown: connects, reads the practice options and
// the users, and shows the active users in a dialog. Returns an error text, empty on success.
QString travailReference(const TAcces& acces, QWidget* fenetre) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), kConnexionReference);
    db.setDatabaseName(acces.base);
    db.setUserName(acces.utilisateur);
    db.setPassword(acces.motDePasse);
    if (!db.open())
        return db.lastError().text();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT * FROM OPT_PARAM_MEDECIN WHERE code_medecin = ? "
                                  "ORDER BY code_param_medecin")))
        return q.lastError().text();
    q.bindValue(0, -1);
    if (!q.exec())
        return q.lastError().text();
    const std::vector<QVariantList> options = Mesure::LireLignes(q);
    if (!q.exec(QStringLiteral("SELECT * FROM GLB_MEDECIN ORDER BY nom, prenom")))
        return q.lastError().text();
    const QSqlRecord colonnes = q.record();
    const int nom = colonnes.indexOf(QStringLiteral("nom"));
    const int prenom = colonnes.indexOf(QStringLiteral("prenom"));
    const int inactif = colonnes.indexOf(QStringLiteral("inactif"));
    const std::vector<QVariantList> utilisateurs = Mesure::LireLignes(q);
    if (options.empty() || utilisateurs.empty())
        return QStringLiteral("Le cabinet de démonstration n'a ni options ni utilisateurs.");

    QDialog dialogue(fenetre);
    dialogue.setObjectName(kNomDialogueReference);
    auto* liste = new QListWidget(&dialogue);
    for (const QVariantList& u : utilisateurs)
        if (u[inactif].toInt() == 0)
            liste->addItem(u[nom].toString() + QLatin1Char(' ') + u[prenom].toString());
    (new QVBoxLayout(&dialogue))->addWidget(liste);
    dialogue.resize(420, 500);
    dialogue.exec();
    return QString();
}

double demarrerReference(const TAcces& acces) {
    QPixmapCache::clear();
    TGuetteurDialogue guetteur(kNomDialogueReference);
    QString erreur;
    {
        QMainWindow fenetre;
        fenetre.show();
        QTimer::singleShot(0, &fenetre, [&] {
            erreur = travailReference(acces, &fenetre);
            QCoreApplication::exit(0);
        });
        QApplication::exec();
    }
    QSqlDatabase::removeDatabase(kConnexionReference);
    if (!erreur.isEmpty())
        throw EErreur(QStringLiteral("Référence du démarrage : ") + erreur);
    if (!guetteur.vu())
        throw EErreur(QStringLiteral("Le dialogue de la référence n'est pas apparu."));
    return guetteur.secondes();
}

void demarrage(benchmark::State& state, const TDemoMesure& demo) {
    try {
        const TAcces acces = lireAcces(demo);
        // One untimed start of each side first: what a process does once (the font database,
        // the style, the image readers) would otherwise count against whichever side runs
        // first.
        demarrerTavAdmin(demo);
        demarrerReference(acces);
        Mesure::Alterner(
            state, [&] { return demarrerTavAdmin(demo); }, [&] { return demarrerReference(acces); },
            Mesure::Statistique::Mediane);
    } catch (const EErreur& e) {
        state.SkipWithError(e.message().toUtf8().constData());
    }
}

} // namespace

namespace MesuresDemarrage {

bool Enregistrer(const TDemoMesure& demo) {
    if (!demo.present())
        return false;
    const QString nom = Mesure::Nom(Mesure::Demarrage, demo.baseMesure());
    benchmark::RegisterBenchmark(nom.toStdString().c_str(),
                                 [demo](benchmark::State& s) { demarrage(s, demo); })
        ->UseManualTime()
        ->Iterations(60)
        ->Unit(benchmark::kMillisecond);
    return true;
}

} // namespace MesuresDemarrage
