/*
 * Builds the program's shared medical record client and its card tool. TClientDMPHote reaches the
 * client library through a host program driven by TRelaisHote. Each of its members sends the
 * member's name with the arguments as byte arrays: UTF-8 text, "1" or "0" for booleans, and
 * numbers as decimal text. It takes back the first element of the answer. TOutilCarteProcessus
 * runs the card tool once per reading and passes it the holder's code on standard input. The
 * makers return a test's object when one is installed, and these default pieces otherwise.
 */
#include "platform/ClientDMP.h"

#include "platform/ErreursSysteme.h"
#include "platform/Exception.h"
#include "platform/OutilsTiers.h"
#include "platform/RelaisHote.h"

#include <QFileInfo>
#include <QProcess>

using namespace ClientDMP;

namespace {

// Empty until DefinirFabrique* sets one; an empty function tests false in the makers, which then
// build the defaults.
FabriqueClient gFabriqueClient;
FabriqueOutilCarte gFabriqueOutilCarte;

// Rounds up to whole seconds for messages: 120000 gives "120", 1500 gives "2", 1 gives "1".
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

namespace {

TRelaisHote::Textes textesClient() {
    return {
        QStringLiteral("Le programme hôte du client DMP est introuvable : "),
        QStringLiteral("Impossible de lancer le client DMP (%1) : %2"),
        QStringLiteral("Le client DMP s'est arrêté de façon inattendue."),
        QStringLiteral("Le client DMP ne répond pas (délai de %1 s dépassé) : il a été arrêté."),
        QStringLiteral("Le client DMP a donné une réponse incompréhensible."),
        QStringLiteral("La réponse du client DMP dépasse %1 Mo : elle a été refusée et le client "
                       "a été arrêté."),
        QStringLiteral("L'appel au client DMP a été annulé : le client a été arrêté."),
        QStringLiteral("Échange avec le client DMP en cours..."),
    };
}

} // namespace

TClientDMPHote::TClientDMPHote(QString hote, QString bibliotheque, int delaiMs)
    : m_relais(std::make_unique<TRelaisHote>(textesClient(), kTailleMaxReponse)),
      m_delaiMs(delaiMs) {
    // The host starts at once, with the library path as its only argument.
    m_relais->demarrer(hote, {bibliotheque}, delaiMs);
}

TClientDMPHote::~TClientDMPHote() = default;

bool TClientDMPHote::actif() const {
    return m_relais->actif();
}

QByteArray TClientDMPHote::appeler(const QByteArray& nom, const QList<QByteArray>& arguments) {
    // Every call gets the same time limit; the result is the first element of the relay's answer,
    // empty when it has none.
    return m_relais->appeler(nom, arguments, m_delaiMs).value(0);
}

bool TClientDMPHote::appelerBooleen(const QByteArray& nom, const QList<QByteArray>& arguments) {
    // Only the exact answer "1" is true; an empty answer, or any other, is false.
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
    // Zeroes this local UTF-8 copy of the configuration once the call returns, whatever its
    // outcome.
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
    // The file name goes in the file system's encoding (QFile::encodeName), not in UTF-8 like the
    // other texts.
    return appelerBooleen("asipPDF_Download",
                          {adresse.toUtf8(), QFile::encodeName(fichier), booleen(option)});
}

// --- The card tool -----------------------------------------------------------------------------

TOutilCarteProcessus::TOutilCarteProcessus(QString programme, int delaiMs)
    : m_programme(std::move(programme)), m_delaiMs(delaiMs) {}

bool TOutilCarteProcessus::lire(const QByteArray& codePorteur, const QString& fichierResultat,
                                QString& erreur) {
    // Checked at each reading, since CreerOutilCarte builds the tool whether or not the program is
    // there.
    if (!QFileInfo(m_programme).isExecutable()) {
        erreur = QStringLiteral("L'outil de lecture de la carte est introuvable : ") + m_programme;
        return false;
    }
    QProcess p;
    // The tool's output is not used, so the null device discards it.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // "-": the code comes on the standard input.
    p.start(m_programme, {QStringLiteral("-"), fichierResultat});
    // Starting and finishing each wait up to m_delaiMs, so a slow reading can take about twice
    // that long.
    if (!p.waitForStarted(m_delaiMs)) {
        erreur = QStringLiteral("Impossible de lancer l'outil de lecture de la carte (%1) : %2")
                     .arg(m_programme, TexteErreurProcessus(p));
        return false;
    }
    // The newline ends the code. Closing the write channel then gives the tool end of input.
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
    // An installed maker replaces the default entirely, even when it returns null.
    if (gFabriqueClient)
        return gFabriqueClient();
    const QString bibliotheque = CheminBibliotheque();
    // No client library means no client: the result is null.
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
    // Passing nullptr leaves an empty function, so the default maker comes back.
    gFabriqueClient = std::move(fabrique);
}

void ClientDMP::DefinirFabriqueOutilCarte(FabriqueOutilCarte fabrique) {
    gFabriqueOutilCarte = std::move(fabrique);
}
