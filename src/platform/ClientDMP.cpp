#include "platform/ClientDMP.h"

#include "platform/Exception.h"
#include "platform/OutilsTiers.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

using namespace ClientDMP;

namespace {

FabriqueClient gFabriqueClient;
FabriqueOutilCarte gFabriqueOutilCarte;

QString secondes(int ms) {
    return QString::number((ms + 999) / 1000);
}

QByteArray booleen(bool b) {
    return b ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

} // namespace

QString ClientDMP::CheminBibliotheque() {
    return OutilsTiers::Trouver(QString::fromLatin1(kNomBibliotheque));
}

// --- The client through its host ---------------------------------------------------------

struct TClientDMPHote::Processus {
    QProcess processus;
    QByteArray tampon;
    // Why the client cannot be called any more (empty while it works).
    QString panne;

    void arreter() {
        if (processus.state() == QProcess::NotRunning)
            return;
        processus.kill();
        processus.waitForFinished(5000);
    }

    // The next answer line, or empty with `panne` set.
    QByteArray ligne(int delaiMs) {
        QDeadlineTimer echeance(delaiMs);
        for (;;) {
            const qsizetype fin = tampon.indexOf('\n');
            if (fin >= 0) {
                const QByteArray l = tampon.left(fin);
                tampon.remove(0, fin + 1);
                return l;
            }
            if (processus.state() == QProcess::NotRunning) {
                tampon += processus.readAllStandardOutput();
                if (tampon.contains('\n'))
                    continue;
                panne = QStringLiteral("Le client DMP s'est arrêté de façon inattendue.");
                return QByteArray();
            }
            if (echeance.hasExpired()) {
                arreter();
                panne = QStringLiteral("Le client DMP ne répond pas (délai de %1 s dépassé) : "
                                       "il a été arrêté.")
                            .arg(secondes(delaiMs));
                return QByteArray();
            }
            processus.waitForReadyRead(int(qMax<qint64>(1, echeance.remainingTime())));
            tampon += processus.readAllStandardOutput();
        }
    }
};

TClientDMPHote::TClientDMPHote(QString hote, QString bibliotheque, int delaiMs)
    : m_p(std::make_unique<Processus>()), m_delaiMs(delaiMs) {
    if (!QFileInfo(hote).isExecutable()) {
        m_p->panne = QStringLiteral("Le programme hôte du client DMP est introuvable : ") + hote;
        return;
    }
    m_p->processus.setStandardErrorFile(QProcess::nullDevice());
    m_p->processus.start(hote, {bibliotheque});
    if (!m_p->processus.waitForStarted(delaiMs)) {
        m_p->panne = QStringLiteral("Impossible de lancer le client DMP (%1) : %2")
                         .arg(hote, m_p->processus.errorString());
        return;
    }
    const QByteArray pret = m_p->ligne(delaiMs);
    if (!m_p->panne.isEmpty() || pret == "pret")
        return;
    const QList<QByteArray> champs = pret.split(' ');
    m_p->panne = champs.value(0) == "erreur"
                     ? QString::fromUtf8(QByteArray::fromBase64(champs.value(1)))
                     : QStringLiteral("Le client DMP a donné une réponse incompréhensible.");
    m_p->arreter();
}

TClientDMPHote::~TClientDMPHote() {
    if (m_p->processus.state() != QProcess::NotRunning) {
        m_p->processus.closeWriteChannel();
        if (!m_p->processus.waitForFinished(3000))
            m_p->arreter();
    }
}

bool TClientDMPHote::actif() const {
    return m_p->panne.isEmpty() && m_p->processus.state() == QProcess::Running;
}

QByteArray TClientDMPHote::appeler(const QByteArray& nom, const QList<QByteArray>& arguments) {
    if (!m_p->panne.isEmpty())
        throw EPlateforme(m_p->panne);
    QByteArray demande = nom;
    for (const QByteArray& a : arguments)
        demande += ' ' + a.toBase64();
    demande += '\n';
    m_p->processus.write(demande);
    // The request may carry the proxy password: no copy of it outlives the call.
    demande.fill('\0');
    const QByteArray reponse = m_p->ligne(m_delaiMs);
    if (!m_p->panne.isEmpty())
        throw EPlateforme(m_p->panne);
    const QList<QByteArray> champs = reponse.split(' ');
    const QByteArray valeur = QByteArray::fromBase64(champs.value(1));
    if (champs.value(0) == "ok")
        return valeur;
    if (champs.value(0) == "erreur")
        throw EPlateforme(QString::fromUtf8(valeur));
    throw EPlateforme(QStringLiteral("Le client DMP a donné une réponse incompréhensible."));
}

bool TClientDMPHote::appelerBooleen(const QByteArray& nom, const QList<QByteArray>& arguments) {
    return appeler(nom, arguments) == "1";
}

void TClientDMPHote::ecrire(const QString& propriete, const QString& valeur) {
    appeler("ecrire", {propriete.toUtf8(), valeur.toUtf8()});
}

QString TClientDMPHote::lire(const QString& propriete) {
    return QString::fromUtf8(appeler("lire", {propriete.toUtf8()}));
}

bool TClientDMPHote::InitClient(int environnement, bool option, const QString& sha1,
                                const QString& configuration, const QString& siteGuid) {
    QByteArray texte = configuration.toUtf8();
    const bool r = appelerBooleen("InitClient", {QByteArray::number(environnement), booleen(option),
                                                 sha1.toUtf8(), texte, siteGuid.toUtf8()});
    texte.fill('\0');
    return r;
}

bool TClientDMPHote::certificatsCheck() {
    return appelerBooleen("certificatsCheck", {});
}

bool TClientDMPHote::certificatSelect() {
    return appelerBooleen("certificatSelect", {});
}

bool TClientDMPHote::dmpExists(const QString& identifiant, bool option) {
    return appelerBooleen("dmpExists", {identifiant.toUtf8(), booleen(option)});
}

bool TClientDMPHote::asipPDF_CheckForUpdate(bool option) {
    return appelerBooleen("asipPDF_CheckForUpdate", {booleen(option)});
}

bool TClientDMPHote::asipPDF_Download(const QString& adresse, const QString& fichier, bool option) {
    return appelerBooleen("asipPDF_Download",
                          {adresse.toUtf8(), QFile::encodeName(fichier), booleen(option)});
}

// --- The card tool -----------------------------------------------------------------------------

TOutilCarteProcessus::TOutilCarteProcessus(QString programme, int delaiMs)
    : m_programme(std::move(programme)), m_delaiMs(delaiMs) {}

bool TOutilCarteProcessus::lire(const QByteArray& codePorteur, const QString& fichierResultat,
                                QString& erreur) {
    if (!QFileInfo(m_programme).isExecutable()) {
        erreur = QStringLiteral("L'outil de lecture de la carte est introuvable : ") + m_programme;
        return false;
    }
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // "-": the code comes on the standard input.
    p.start(m_programme, {QStringLiteral("-"), fichierResultat});
    if (!p.waitForStarted(m_delaiMs)) {
        erreur = QStringLiteral("Impossible de lancer l'outil de lecture de la carte (%1) : %2")
                     .arg(m_programme, p.errorString());
        return false;
    }
    p.write(codePorteur + '\n');
    p.closeWriteChannel();
    if (!p.waitForFinished(m_delaiMs)) {
        p.kill();
        p.waitForFinished(5000);
        erreur = QStringLiteral("L'outil de lecture de la carte ne répond pas (délai de %1 s "
                                "dépassé) : il a été arrêté.")
                     .arg(secondes(m_delaiMs));
        return false;
    }
    return true;
}

// --- Makers ------------------------------------------------------------------------------------

std::unique_ptr<IClientDMP> ClientDMP::CreerClient() {
    if (gFabriqueClient)
        return gFabriqueClient();
    const QString bibliotheque = CheminBibliotheque();
    if (bibliotheque.isEmpty())
        return nullptr;
    return std::make_unique<TClientDMPHote>(OutilsTiers::Chemin(QString::fromLatin1(kNomHote)),
                                            bibliotheque);
}

std::unique_ptr<IOutilCarteCPS> ClientDMP::CreerOutilCarte() {
    if (gFabriqueOutilCarte)
        return gFabriqueOutilCarte();
    return std::make_unique<TOutilCarteProcessus>(
        OutilsTiers::Chemin(QString::fromLatin1(kNomOutilCarte)));
}

void ClientDMP::DefinirFabriqueClient(FabriqueClient fabrique) {
    gFabriqueClient = std::move(fabrique);
}

void ClientDMP::DefinirFabriqueOutilCarte(FabriqueOutilCarte fabrique) {
    gFabriqueOutilCarte = std::move(fabrique);
}
