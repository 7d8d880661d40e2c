#pragma once

#include <QString>

class TCConnexion;
class TCLocaleOption;
class TCMedecin;

// The internal messaging of the logged-in user: the user's code and the text it signs with.
class TCMessagerie {
public:
    TCMessagerie(TCConnexion& connexion, int codeMedecin, QString texte);

    int code_medecin;
    QString texte;

    // Deletes the user's persistent messages already read. An error is shown (location
    // "TCMessagerie.SupprimerUnlogged"); the result says whether the statement ran.
    bool SupprimerUnlogged();

private:
    TCConnexion& m_connexion;
};

// The support files of the shared medical record, copied from the practice's "DMP" folder to the
// station's temporary folder at each login.
const QStringList& FichiersSupportDmp();

// The steps of opening a session (TContexte::OuvrirSession), also used on their own.
namespace Session {
// "Utilisateur", "DernierUtilisateur" and the date of the login, in the registry or in the [MRU]
// section of the Windows folder's taravel.ini as the station option says. Errors are ignored.
void EnregistrerConnexion(TCLocaleOption& options, const TCMedecin& medecin);
// The last login: the user code text, the user's name and the date text.
void LireDerniereConnexion(TCLocaleOption& options, QString& code, QString& utilisateur,
                           QString& date);
// The files of the practice folder's "DMP" folder (ServerDir), copied to the station's
// temporary folder.
void CopierFichiersDmp(TCConnexion& connexion, TCLocaleOption& options);
} // namespace Session
