#include "users/api_lec.h"

#include "platform/Cp1252.h"
#include "platform/OutilsTiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstring>
#include <memory>

namespace {
// Text of a fixed-size buffer that the library may fill without a terminating zero.
QString TexteTampon(const char* tampon, int taille) {
    return Cp1252::decoder(QByteArray(tampon, int(qstrnlen(tampon, taille)))).trimmed();
}

void Effacer(QByteArray& octets) {
    if (!octets.isEmpty())
        std::memset(octets.data(), 0, size_t(octets.size()));
    octets.clear();
}

const QHash<int, QString>& Statuts() {
    static const QHash<int, QString> table = {
        {1, QStringLiteral("module origine de l'erreur logicielle")},
        {2, QStringLiteral("module origine de l'erreur logicielle")},
        {3, QStringLiteral("module origine de l'erreur logicielle")},
        {10, QStringLiteral("erreur inconnue")},
        {11, QStringLiteral("carte absente")},
        {12, QStringLiteral("erreur rendue par la carte")},
        {13, QStringLiteral("Le lecteur de cartes ne répond pas")},
        {15, QStringLiteral("carte inconnue")},
        {17, QStringLiteral("carte muette")},
        {18, QStringLiteral("carte logiciel")},
        {20, QStringLiteral("carte GALSS")},
        {21, QStringLiteral("session deja ou")},
        {23, QStringLiteral("exclusivite en cours")},
        {25, QStringLiteral("Temporisation écoulée, la carte semble absente du lecteur.")},
        {26, QStringLiteral("session inconnue")},
        {30, QStringLiteral("CPS retirée ou changée")},
        {32, QStringLiteral("Fichier de configuration introuvable")},
        {33, QStringLiteral("Mode de fonctionnement incorrect dans le fichier de configuration")},
        {34, QStringLiteral("Valeur timer incorrecte dans le fichier de configuration")},
        {36, QStringLiteral("CPS ne permettant pas la lecture de carte Vitale")},
        {37, QStringLiteral("Données en carte non exploitables")},
        {38, QStringLiteral("La carte est invalidée")},
        {39, QStringLiteral("La carte est bloquée")},
        {40, QStringLiteral("La carte est saturée")},
        {41, QStringLiteral("Pin code CPS non actif, contrôle impossible")},
        {42, QStringLiteral("Types de Carte CPS et Vitale non concordant")},
        {43, QStringLiteral("Fichier csv introuvable")},
        {44, QStringLiteral("Problème de structure de la table binaire")},
        {45, QStringLiteral("Problème de version de la table")},
        {46, QStringLiteral("Version API GIP trop faible")},
        {47, QStringLiteral("Table binaire introuvable")},
        {48, QStringLiteral("Problème de structure du fichier csv")},
        {50, QStringLiteral("Erreur retournée par les API GIP-CPS")},
        {51, QStringLiteral("Fonction CPS non disponible(API non chargée)")},
        {52, QStringLiteral("Le paramètre passé est null")},
        {53, QStringLiteral("Le paramètre passé a la même adresse qu'un autre paramètre")},
        {54, QStringLiteral("Le paramètre passé a une valeur incorrecte")},
        {55, QStringLiteral("Le paramètre passé n'a pas une taille suffisante")},
        {56, QStringLiteral("Fichier non trouvé")},
        {57, QStringLiteral("Version incorrecte")},
        {58, QStringLiteral("Pb structure fichier")},
        {59, QStringLiteral("Fichier sedica.ini non trouvé")},
        {60, QStringLiteral("Timer de contrôle écoulé (Mode Flip-Flop)")},
        {61, QStringLiteral("Timer d'inactivité écoulé (Mode Flip-Flop)")},
        {102, QStringLiteral("LEs API du gip ne sont pas disponible")},
        {103, QStringLiteral("La version des API GIP n'est pas correcte")},
        {104, QStringLiteral("Seules les données administratives sont retournées")},
        {4105, QStringLiteral("carte ME1 ME2")},
        {4106, QStringLiteral("carte vièrge")},
        {4107, QStringLiteral("carte pleine")},
        {4108, QStringLiteral("carte compac")},
        {4109, QStringLiteral("carte inexistante")},
    };
    return table;
}

const QHash<int, QString>& DetailsCarte() {
    static const QHash<int, QString> table = {
        {4105, QStringLiteral(" : Etat de la carte incorrect pour l'ordre demandé")},
        {4106, QStringLiteral(" : La carte n'a pas été personnalisée")},
        {4107, QStringLiteral(" : La carte n'a plus de place disponible")},
        {4108, QStringLiteral(" : Erreur de \"décompactage\" des données en carte")},
        {4109, QStringLiteral(" : La carte n'est pas reconnue")},
    };
    return table;
}

const QHash<int, QString>& DetailsLogiciel() {
    static const QHash<int, QString> table = {
        {1, QStringLiteral(" : API de Lecture")},
        {2, QStringLiteral(" : GALSS")},
        {3, QStringLiteral(" : API CPS")},
    };
    return table;
}
} // namespace

// What one command needs and gives, owned by the worker while it runs.
struct TApiLec::Travail {
    QString commande;
    QString dossier;
    quint16 session = 0;
    QByteArray codePorteur;
    Resultat res;
};

TApiLec::TApiLec(QObject* parent) : QObject(parent) {
    m_delai.setSingleShot(true);
    m_delai.setInterval(120000);
    connect(&m_delai, &QTimer::timeout, this, [this] {
        // The library holds the worker: the outcome that may still come is dropped.
        m_bloque = true;
        Resultat r;
        r.statut = StatutSansReponse;
        r.erreur = TexteStatut(StatutSansReponse, 0);
        Terminer(m_jeton, r);
    });
    m_ouvrier = new QObject;
    m_ouvrier->moveToThread(&m_fil);
    m_fil.setObjectName(QStringLiteral("LecteurCPS"));
}

TApiLec::~TApiLec() {
    ArreterFil();
    delete m_ouvrier;
    Effacer(m_codePorteur);
    m_bib.Decharger();
}

void TApiLec::ArreterFil() {
    if (!m_fil.isRunning())
        return;
    m_fil.quit();
    // A library that never returns cannot be waited for at exit; it must not be unloaded
    // under the running call either.
    if (!m_fil.wait(5000)) {
        m_fil.terminate();
        m_fil.wait();
    }
}

bool TApiLec::Initialiser(const QString& produit, const QString& dossier) {
    m_dossier = QDir::fromNativeSeparators(dossier);
    if (!m_dossier.endsWith(QLatin1Char('/')))
        m_dossier += QLatin1Char('/');
    m_produit = produit;
    m_res.erreur.clear();
    // A relative folder would be the current one, where anyone may have put a library.
    if (QDir::isRelativePath(m_dossier)) {
        m_res.erreur = QStringLiteral("Le dossier de la librairie doit être donné par un chemin "
                                      "absolu : ") +
                       dossier;
        return false;
    }
    if (!QFileInfo(m_dossier).isDir()) {
        m_res.erreur = QStringLiteral("Le dossier est introuvable ou inexistant : ") + m_dossier;
        return false;
    }
    const QString chemin = m_dossier + NomLibrairie;
    if (!QFileInfo(chemin).isFile()) {
        m_res.erreur = QStringLiteral("La librairie est introuvable ou inexistante : ") + chemin;
        return false;
    }
    if (m_enCours || m_bloque) {
        m_res.erreur = TexteStatut(StatutSansReponse, 0);
        return false;
    }
    m_sessionCPS = 0;
    m_sessionOuverte = false;
    return m_bib.Charger(chemin, m_res.erreur);
}

bool TApiLec::InitialiserProgramme() {
    return Initialiser(ProduitSalvio, QFileInfo(OutilsTiers::Chemin(NomLibrairie)).absolutePath());
}

bool TApiLec::OuvrirSessionCPS() {
    if (!EstChargee()) {
        m_res.erreur = QStringLiteral("La librairie n'a pas été chargée");
        return false;
    }
    m_res.detail = 0;
    m_res.erreur.clear();
    const QByteArray dossier = QFile::encodeName(QDir::toNativeSeparators(m_dossier));
    const QByteArray produit = Cp1252::encoder(m_produit);
    unsigned short session = 0, detail = 0;
    m_res.statut =
        m_bib.ouvertureSessionCPS(dossier.constData(), produit.constData(), &session, &detail);
    m_res.detail = detail;
    if (m_res.statut != 0 && m_res.statut != StatutSessionOuverte) {
        m_res.erreur = TexteStatut(m_res.statut, detail);
        return false;
    }
    // An already open session keeps its number when the library does not give it again.
    if (session != 0 || m_res.statut == 0)
        m_sessionCPS = session;
    m_sessionOuverte = true;
    return true;
}

void TApiLec::DefinirCodePorteur(QByteArray code) {
    Effacer(m_codePorteur);
    m_codePorteur = std::move(code);
}

bool TApiLec::Lancer(const QString& commande) {
    if (m_enCours || m_bloque) {
        m_res.erreur = TexteStatut(StatutSansReponse, 0);
        return false;
    }
    auto travail = std::make_shared<Travail>();
    travail->commande = commande;
    travail->dossier = m_dossier;
    travail->session = m_sessionCPS;
    if (commande == CmdControle) {
        // A control alone does not read the holder again: the card link still needs it.
        travail->res.porteur = m_res.porteur;
        travail->res.libelle = m_res.libelle;
    }
    travail->codePorteur = std::move(m_codePorteur);
    m_codePorteur = QByteArray();
    m_derniere = commande;
    m_enCours = true;
    const quint64 jeton = ++m_jeton;
    if (!m_fil.isRunning())
        m_fil.start();
    const TBibliothequeLec* bib = &m_bib;
    QMetaObject::invokeMethod(m_ouvrier, [this, bib, travail, jeton] {
        Executer(*bib, *travail);
        Effacer(travail->codePorteur);
        QMetaObject::invokeMethod(
            this, [this, jeton, res = travail->res] { Terminer(jeton, res); },
            Qt::QueuedConnection);
    });
    m_delai.start();
    return true;
}

void TApiLec::Terminer(quint64 jeton, const Resultat& r) {
    if (jeton != m_jeton || !m_enCours) {
        // The late outcome of a command already reported as unanswered: the worker is free.
        m_bloque = false;
        return;
    }
    m_delai.stop();
    m_enCours = false;
    m_res = r;
    Rapporter();
}

void TApiLec::Rapporter() {
    if (m_surRapport)
        m_surRapport();
    Q_EMIT Rapport();
}

void TApiLec::Executer(const TBibliothequeLec& bib, Travail& t) {
    t.res.reussi = false;
    if (t.commande == CmdLecture)
        t.res.reussi = Introduire(bib, t) && Controler(bib, t);
    else if (t.commande == CmdControle)
        t.res.reussi = Controler(bib, t);
}

bool TApiLec::Introduire(const TBibliothequeLec& bib, Travail& t) {
    if (!bib.EstChargee()) {
        t.res.erreur = QStringLiteral("La librairie n'a pas été chargée");
        return false;
    }
    t.res.detail = 0;
    t.res.erreur.clear();
    char code[2 + 1] = {};
    char porteur[26 + 1] = {};
    quint32 zone = 0;
    unsigned short detail = 0;
    t.res.statut = bib.introductionMstCPS(t.session, 0, code, porteur, &zone, &detail);
    t.res.detail = detail;
    if (t.res.statut != 0) {
        t.res.erreur = TexteStatut(t.res.statut, detail);
        return false;
    }
    t.res.porteur = TexteTampon(porteur, 26);
    const QByteArray dossier = QFile::encodeName(QDir::toNativeSeparators(t.dossier));
    const QByteArray cle(code, int(qstrnlen(code, 2)));
    char libelle[128 + 1] = {};
    unsigned short longueur = 128, detailDico = 0;
    bib.dictionnaire(dossier.constData(), 7, cle.constData(), "00000000", libelle, &longueur,
                     &detailDico);
    t.res.libelle = TexteTampon(libelle, 128);
    return true;
}

bool TApiLec::Controler(const TBibliothequeLec& bib, Travail& t) {
    if (!bib.EstChargee()) {
        t.res.erreur = QStringLiteral("La librairie n'a pas été chargée");
        return false;
    }
    t.res.detail = 0;
    t.res.erreur.clear();
    char numero[8 + 1] = {};
    char controle[10 + 1] = {};
    char texteA[2 + 1] = {};
    char essais[2 + 1] = {};
    char texteB[2 + 1] = {};
    unsigned short detail = 0;
    t.res.statut = bib.controleCPS(t.session, t.codePorteur.constData(), numero, controle, texteA,
                                   essais, texteB, &detail);
    Effacer(t.codePorteur);
    t.res.detail = detail;
    t.res.essais = TexteTampon(essais, 2);
    if (t.res.statut != 0) {
        t.res.erreur = TexteStatut(t.res.statut, detail);
        return false;
    }
    t.res.numero = TexteTampon(numero, 8);
    t.res.controle = TexteTampon(controle, 10);
    return true;
}

QString TApiLec::TexteStatut(int statut, int detail) {
    const auto it = Statuts().constFind(statut);
    if (it == Statuts().constEnd())
        return statut == 0 ? QString()
                           : QStringLiteral("Erreur du lecteur de cartes (code %1)").arg(statut);
    QString texte = *it;
    if (statut == 12)
        texte += DetailsCarte().value(detail);
    else if (statut == 18)
        texte += DetailsLogiciel().value(detail);
    return texte;
}
