#pragma once

#include <QString>

#include <functional>

class TCMedecin;

// The internal messaging of the logged-in user: the user's code and the text it signs with.
class TCMessagerie {
public:
    TCMessagerie(int codeMedecin, QString texte);

    int code_medecin;
    QString texte;

    // Deletes the user's persistent messages already read. An error is shown (location
    // "TCMessagerie.SupprimerUnlogged"); the result says whether the statement ran.
    bool SupprimerUnlogged();
};

// The messaging object of the session, null before the first login.
TCMessagerie* Messagerie();

// The support files of the shared medical record, copied from the practice's "DMP" folder to the
// station's temporary folder at each login.
const QStringList& FichiersSupportDmp();

// Opens the session of a user of Medecins: frees the previous session, builds
// UtilisateurCourant, records the login for the next start, copies the shared-record support
// files, loads the user's options, styles and antecedent classes, cleans the messaging, and, for
// a user who is not a doctor (or is a replacement doctor), makes sure the doctors worked for are
// known: choisirResponsables is called when the user never chose them (the doctor selection
// dialog, shown without cancel), then the responsible doctor of the session is chosen.
void OuvrirSession(TCMedecin& medecin, const std::function<void()>& choisirResponsables);

// The session's steps, also used on their own.
namespace Session {
// "Utilisateur", "DernierUtilisateur" and the date of the login, in the registry or in the [MRU]
// section of the Windows folder's taravel.ini as the station option says. Errors are ignored.
void EnregistrerConnexion(const TCMedecin& medecin);
// The last login: the user code text, the user's name and the date text.
void LireDerniereConnexion(QString& code, QString& utilisateur, QString& date);
void CopierFichiersDmp();
} // namespace Session
