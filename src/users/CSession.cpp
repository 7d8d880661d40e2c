/*
 * Gathers the session-opening steps that touch storage outside the user list: the cleanup of the
 * user's read persistent messages, the station's last-login record, and the copy of the
 * shared-record support files. The last-login record goes either through the station option object
 * or through an INI file's [MRU] section. MRURegistreActif chooses between them on each call, so
 * writing and reading must take the same branch to find each other's values. Each step catches its
 * own failures: the message cleanup and the file copy show an error, while the last-login write
 * stays silent.
 */
#include "users/CSession.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "platform/FichiersPrives.h"
#include "platform/Plateforme.h"
#include "settings/COption.h"
#include "settings/COptionEx.h"
#include "users/CMedecin.h"

#include <QDir>

#include <memory>

namespace {
// Both the write and the read use this file and section, with the keys Utilisateur,
// DerniereConnection and DernierUtilisateur; renaming a key on one side only would make the login
// screen read the defaults.
const QString kFichierMru = QStringLiteral("taravel.ini");
const QString kSectionMru = QStringLiteral("MRU");
// First name first here, for example "Jean Martin", while the login list shows the last name
// first.
QString texteUtilisateur(const TCMedecin& medecin) {
    return medecin.prenom + QLatin1Char(' ') + medecin.nom;
}

} // namespace

TCMessagerie::TCMessagerie(TCConnexion& connexion, int codeMedecin, QString texteSignature)
    : code_medecin(codeMedecin), texte(std::move(texteSignature)), m_connexion(connexion) {}

bool TCMessagerie::SupprimerUnlogged() {
    try {
        // Deletes the WRK_MESSAGE rows addressed to this user that have persistance -1 and status
        // 1, with :code bound to code_medecin, through the delete that keeps history.
        SupprimerAvecHistorique(
            m_connexion,
            {QStringLiteral("WRK_MESSAGE"),
             {QStringLiteral("code_message")},
             {QStringLiteral("code_message")},
             QStringLiteral("(code_destinataire = :code) AND (persistance = -1) AND (status=1)"),
             {{QStringLiteral(":code"), code_medecin}}});
        return true;
    } catch (...) {
        // An exception of any type becomes a message box with the current error text; the caller
        // sees only false.
        ErreurApp(nullptr,
                  QStringLiteral("Erreur lors du nettoyage de la messagerie.\r\nmessage : ") +
                      MessageErreurCourante(),
                  QStringLiteral("TCMessagerie.SupprimerUnlogged"));
        return false;
    }
}

const QStringList& FichiersSupportDmp() {
    // Built once, on the first call; the order only sets the order of the copies.
    static const QStringList fichiers = {QStringLiteral("cda.css"), QStringLiteral("cda_asip.xsl"),
                                         QStringLiteral("headers.xsl"), QStringLiteral("style.xsl"),
                                         QStringLiteral("utility.xsl")};
    return fichiers;
}

void Session::EnregistrerConnexion(TCLocaleOption& options, const TCMedecin& m) {
    try {
        // In the registry branch no date is produced here: the option object receives only the
        // code, the last name and the first name.
        if (options.MRURegistreActif()) {
            options.EcrireDerniereConnexion(m.code_medecin, m.nom, m.prenom);
            return;
        }
        EcrireIni(kFichierMru, kSectionMru, QStringLiteral("Utilisateur"),
                  QString::number(m.code_medecin));
        EcrireIni(kFichierMru, kSectionMru, QStringLiteral("DerniereConnection"),
                  QStringLiteral("Le ") + DateHeureEnFrancais(Plateforme::horloge().maintenant()));
        EcrireIni(kFichierMru, kSectionMru, QStringLiteral("DernierUtilisateur"),
                  texteUtilisateur(m));
    } catch (...) {
        // The next start merely preselects nobody.
    }
}

void Session::LireDerniereConnexion(TCLocaleOption& options, QString& code, QString& utilisateur,
                                    QString& date) {
    // A missing INI key falls back to "inconnu", "inconnue" and "0"; a code of "0" makes the login
    // preselect no row.
    if (options.MRURegistreActif()) {
        options.LireDerniereConnexion(code, utilisateur, date);
        return;
    }
    LireIni(kFichierMru, kSectionMru, QStringLiteral("DernierUtilisateur"), utilisateur,
            QStringLiteral("inconnu"));
    LireIni(kFichierMru, kSectionMru, QStringLiteral("DerniereConnection"), date,
            QStringLiteral("inconnue"));
    LireIni(kFichierMru, kSectionMru, QStringLiteral("Utilisateur"), code, QStringLiteral("0"));
}

void Session::CopierFichiersDmp(TCConnexion& connexion, TCLocaleOption& options) {
    // Without a practice folder there is nothing to copy, and no error is shown.
    const QString serveur = connexion.Params().ServerDir;
    if (serveur.trimmed().isEmpty())
        return;
    try {
        const QString dmp = JoindreChemin(serveur, QStringLiteral("DMP"));
        // The DMP folder is created when it is missing, so the first login of a practice leaves it
        // empty and every file is then skipped.
        QDir().mkpath(CheminLocal(dmp));
        const QString temporaire = options.GetTempPath();
        // An empty temporary path ends the step silently, after the folder has been created.
        if (temporaire.isEmpty())
            return;
        for (const QString& nom : FichiersSupportDmp()) {
            const QString source = JoindreChemin(dmp, nom);
            // Each file that is present replaces the copy already in the temporary folder; a
            // missing file is not an error.
            if (FichierExiste(source))
                FichiersPrives::CopierParRemplacement(CheminLocal(source),
                                                      CheminLocal(JoindreChemin(temporaire, nom)));
        }
    } catch (...) {
        // The location "OuvrirSession" attributes the error to the session opening that calls this
        // step.
        ErreurApp(nullptr,
                  QStringLiteral("Impossible de copier les fichiers du DMP dans le dossier "
                                 "temporaire.\r\nDétails : ") +
                      MessageErreurCourante(),
                  QStringLiteral("OuvrirSession"));
    }
}
