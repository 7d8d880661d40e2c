/*
 * Builds the text lines of a diagnostic report on a station's connection settings and its
 * database. RapportStation lists where the settings are kept and every connection field, with the
 * password masked. It then says whether the central file is reachable and whether the settings are
 * complete, listing each problem when they are not. RapportBase sets up and opens the connection.
 * Once connected, it adds the server version, the client library, the missing tables, the tables
 * outside InnoDB on MySQL, the missing indexes and whether the history is kept. Errors become
 * lines of the report rather than leaving the functions.
 */
#include "core/Diagnostic.h"

#include "core/CCnxParam.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Schema.h"
#include "platform/Plateforme.h"

#include <QLibrary>

namespace {
QString ouiNon(bool b) {
    return b ? QStringLiteral("oui") : QStringLiteral("non");
}

// Collects the report's lines in the order they are added, each as name, " : ", value; for example
// ligne("Host", "srv") appends "Host : srv".
class TRapport {
public:
    void ligne(const QString& nom, const QString& valeur) {
        lignes.append(nom + QStringLiteral(" : ") + valeur);
    }
    QStringList lignes;
};

void rapporterStation(TRapport& r, const TCCnxParam& p) {
    // ModeRegistre 0 is reported as User, any other value as Local.
    r.ligne(QStringLiteral("Mode registre"),
            p.ModeRegistre == 0 ? QStringLiteral("User") : QStringLiteral("Local"));
    r.ligne(QStringLiteral("Ruche User"), Plateforme::registre().emplacement(Ruche::Utilisateur));
    r.ligne(QStringLiteral("Ruche Local"), Plateforme::registre().emplacement(Ruche::Local));
    r.ligne(QStringLiteral("Fichier central"),
            p.ParamFileName.isEmpty() ? QStringLiteral("(aucun)") : p.ParamFileName);
    r.ligne(QStringLiteral("Mode ini"), ouiNon(p.ModeIni));
}

void rapporterChamps(TRapport& r, const TCCnxParam& p) {
    r.ligne(QStringLiteral("ParamFilePath"), p.ParamFilePath);
    r.ligne(QStringLiteral("AutoLoadParam"), ouiNon(p.AutoLoadParam));
    r.ligne(QStringLiteral("DataBaseName"), p.DataBaseName);
    r.ligne(QStringLiteral("Host"), p.Host);
    r.ligne(QStringLiteral("Login"), p.Login);
    // The password only appears through MotDePasseMasque, so the report can be shown or copied
    // without it.
    r.ligne(QStringLiteral("PassWord"), TCCnxParam::MotDePasseMasque(p.PassWord));
    r.ligne(QStringLiteral("DataBaseType"), p.DataBaseType);
    r.ligne(QStringLiteral("Charset"), p.Charset);
    r.ligne(QStringLiteral("Port"), p.Port);
    r.ligne(QStringLiteral("Protocol"), p.Protocol);
    r.ligne(QStringLiteral("InnoDB"), ouiNon(p.InnoDB));
    r.ligne(QStringLiteral("LectureSeule"), ouiNon(p.LectureSeule));
    r.ligne(QStringLiteral("ServerDir"), p.ServerDir);
    r.ligne(QStringLiteral("Modele"), p.Modele);
    r.ligne(QStringLiteral("Courrier"), p.Courrier);
    r.ligne(QStringLiteral("Piece"), p.Piece);
    r.ligne(QStringLiteral("hPrim"), p.hPrim);
    r.ligne(QStringLiteral("Ged"), p.Ged);
    r.ligne(QStringLiteral("ModGed"), p.ModGed);
    r.ligne(QStringLiteral("Param"), p.Param);
    r.ligne(QStringLiteral("Tups"), p.Tups);
    // Archives[0] is reported under the name Maj and slots 1 to 9 as Archive1 to Archive9, so the
    // array is read at indices 0 to 9.
    r.ligne(QStringLiteral("Maj"), p.Archives[0]);
    for (int n = 1; n <= 9; ++n)
        r.ligne(QStringLiteral("Archive") + QString::number(n), p.Archives[n]);
    r.ligne(QStringLiteral("TypeServeur"), p.TypeServeur());
}
} // namespace

QStringList RapportStation(TCCnxParam& p, bool& complet) {
    TRapport r;
    rapporterStation(r, p);
    rapporterChamps(r, p);
    // Completeness needs both checks. Valider is the left operand of &&, so it runs even when the
    // file is unreachable, and the problems are listed whenever either check fails.
    const bool accessible = p.FichierCentralAccessible();
    r.ligne(QStringLiteral("Fichier central accessible"), ouiNon(accessible));
    complet = p.Valider() && accessible;
    r.ligne(QStringLiteral("Paramètres complets"), ouiNon(complet));
    if (!complet)
        for (const QString& probleme : p.Problemes)
            r.ligne(QStringLiteral("Problème"), probleme);
    return r.lignes;
}

namespace {
QString versionServeur(TCConnexion& cnx) {
    // Each family has its own way to ask the engine's version. Firebird reads it from the system
    // context through the one-row rdb$database; MySQL and MariaDB use VERSION().
    const QString sql =
        cnx.famille() == TCConnexion::Famille::Firebird
            ? QStringLiteral("SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION') AS version "
                             "FROM rdb$database")
            : QStringLiteral("SELECT VERSION() AS version");
    std::unique_ptr<TCRecordSet> rs;
    // An empty version when the query cannot be opened, rather than an error.
    return cnx.OpenRecordSet(sql, rs) ? rs->AsString(QStringLiteral("version")).trimmed()
                                      : QString();
}

// The client library the driver loaded, asked for its own version.
QString bibliothequeCliente(TCConnexion::Famille famille) {
    if (famille == TCConnexion::Famille::Firebird) {
        // The version number makes QLibrary look for the versioned file name, libfbclient.so.2 on
        // Unix. The function writes its text into a caller buffer, zeroed here so it is terminated
        // even if nothing is written.
        QLibrary lib(QStringLiteral("fbclient"), 2);
        using Fonction = void (*)(char*);
        if (auto f = reinterpret_cast<Fonction>(lib.resolve("isc_get_client_version"))) {
            char texte[128] = {};
            f(texte);
            return QStringLiteral("libfbclient ") + QString::fromLatin1(texte);
        }
        return QStringLiteral("libfbclient (version inconnue)");
    }
    // Any family other than Firebird, including none, is asked through libmariadb major version 3,
    // whose function returns its own string.
    QLibrary lib(QStringLiteral("mariadb"), 3);
    using Fonction = const char* (*)();
    if (auto f = reinterpret_cast<Fonction>(lib.resolve("mysql_get_client_info")))
        return QStringLiteral("libmariadb ") + QString::fromLatin1(f());
    return QStringLiteral("libmariadb (version inconnue)");
}

QString nomFamille(TCConnexion::Famille famille) {
    switch (famille) {
    case TCConnexion::Famille::Firebird:
        return QStringLiteral("Firebird");
    case TCConnexion::Famille::MySQL:
        return QStringLiteral("MySQL");
    default:
        return QStringLiteral("(aucune)");
    }
}
} // namespace

// A count line comes first ("aucun" when none is missing), then one line per missing index giving
// its table and column.
QStringList RapportIndex(TCConnexion& connexion) {
    const QList<Schema::TIndexAttendu> manquants = Schema::IndexManquants(connexion);
    QStringList lignes;
    lignes << QStringLiteral("Index manquants : ") + (manquants.isEmpty()
                                                          ? QStringLiteral("aucun")
                                                          : QString::number(manquants.size()));
    for (const Schema::TIndexAttendu& i : manquants)
        lignes << QStringLiteral("Index manquant : ") + i.table + QStringLiteral(" (") + i.colonne +
                      QLatin1Char(')');
    return lignes;
}

// Read only: the check does not create the tables the program would create at its next start.
QString LigneHistorique(TCConnexion& connexion) {
    const QString debut = QStringLiteral("Historique des modifications : ");
    if (!connexion.TableExist(QStringLiteral("TAV_HISTORIQUE")))
        return debut + QStringLiteral("non tenu (table TAV_HISTORIQUE absente)");
    // On Firebird the history also needs its generator, so a table without a generator is reported
    // as not kept.
    if (connexion.famille() == TCConnexion::Famille::Firebird &&
        !connexion.GenerateurExist(QStringLiteral("GTAV_HISTORIQUE")))
        return debut + QStringLiteral("non tenu (générateur GTAV_HISTORIQUE absent)");
    return debut + QStringLiteral("tenu");
}

QStringList RapportBase(TCConnexion& connexion, bool& connecte) {
    QStringList lignes;
    try {
        // A failure of either step is caught and written as a line. The state is then taken from
        // EstConnecte, not from whether an exception occurred.
        connexion.Parametrer();
        connexion.Connecter(false);
    } catch (const std::exception& e) {
        lignes << QStringLiteral("Erreur de connexion : ") + QString::fromUtf8(e.what());
    }
    connecte = connexion.EstConnecte();
    lignes << QStringLiteral("Famille du serveur : ") + nomFamille(connexion.famille());
    lignes << QStringLiteral("Connexion : ") +
                  (connecte ? QStringLiteral("établie") : QStringLiteral("impossible"));
    // Without a connection, the checks that need the base are skipped. The server's last message,
    // folded onto one line by simplified, is given when there is one.
    if (!connecte) {
        if (!connexion.DernierMessageServeur().isEmpty())
            lignes << QStringLiteral("Message du serveur : ") +
                          connexion.DernierMessageServeur().simplified();
        return lignes;
    }
    try {
        lignes << QStringLiteral("Version du serveur : ") + versionServeur(connexion);
        lignes << QStringLiteral("Bibliothèque cliente : ") +
                      bibliothequeCliente(connexion.famille());
        const QStringList manquantes = Schema::TablesManquantes(connexion);
        lignes << QStringLiteral("Tables manquantes : ") +
                      (manquantes.isEmpty() ? QStringLiteral("aucune")
                                            : QString::number(manquantes.size()));
        for (const QString& table : manquantes)
            lignes << QStringLiteral("Table manquante : ") + table;
        // The storage engine is only checked on MySQL; Firebird has no such notion.
        if (connexion.famille() == TCConnexion::Famille::MySQL) {
            const QStringList horsInnoDB = Schema::TablesHorsInnoDB(connexion);
            lignes << QStringLiteral("Tables hors InnoDB : ") +
                          (horsInnoDB.isEmpty() ? QStringLiteral("aucune")
                                                : QString::number(horsInnoDB.size()));
            for (const QString& table : horsInnoDB)
                lignes << QStringLiteral("Table hors InnoDB : ") + table;
        }
        lignes << RapportIndex(connexion);
        lignes << LigneHistorique(connexion);
    } catch (const EErreur& e) {
        lignes << QStringLiteral("Erreur : ") + e.message().trimmed();
    }
    return lignes;
}
