#pragma once

#include <QString>
#include <QStringList>

// The login handed from an instance to the instance it relaunches with administrator rights.
//
// The relaunched instance names the user with "-user=", which alone would let anyone in without
// a password. So the instance that relaunches writes a single-use token into a folder that only
// the same system user may read (0700, files 0600): a random identifier, the user code and an
// expiry two minutes ahead. The child receives the identifier with "-jeton=" and skips the
// password only when the token exists, has not expired, names the same user code and was not
// used before.
class TCJetonRelance {
public:
    static constexpr int DureeSecondes = 120;

    // $XDG_RUNTIME_DIR/tavadmin, else the tavadmin/jetons folder of the configuration folder.
    // Created when missing, with access for its owner only. Empty when it cannot be made safe.
    static QString Dossier();

    // Writes a token for the user; its identifier, empty when it could not be written.
    static QString Creer(int codeUtilisateur);
    // True once for a valid, unexpired token of that user code. The token is deleted whatever
    // the answer.
    static bool Consommer(const QString& jeton, int codeUtilisateur);

    // "-jeton=" followed by a new token for the user; empty when none could be written.
    static QString Argument(int codeUtilisateur);
    // Deletes the token of an argument made by Argument that no instance will use (the relaunch
    // failed to start).
    static void Abandonner(const QString& argument);
    // The identifier given by "-jeton=" on the command line (the last one), empty without one.
    static QString LireArgument(const QStringList& arguments);

private:
    static bool identifiantValide(const QString& jeton);
    static void purgerExpires(const QString& dossier);
};
