#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class IPlanificateur;
class TCLocaleOption;

// The two station options of the "Autres" page, read from and written to the station key.
class TCOptionsStation {
public:
    explicit TCOptionsStation(TCLocaleOption& options) : m_options(options) {}

    bool autoDeconnexion = false;
    // Shown inverted: checked when the recent-records list is NOT kept in the registry.
    bool mruCompatibilite = false;

    bool Charger();
    // Each value is written at once; a registry failure raises.
    bool Sauver(bool avecTransaction);

private:
    TCLocaleOption& m_options;
};

// The daily task that has the medical-records application print the PDF of technical forms.
namespace TachePdf {
inline const QString NomTache = QStringLiteral("Salvío - Empreintes de formulaires techniques");

// "-fttopdf:<jours> -fttopdfComputerName:<ordinateur> -fttopdfid:<code>".
QString TexteAction(const QString& jours, const QString& ordinateur, int codeUtilisateur);
// RC4 (OpenSSL's legacy provider) of the data under the key; raises EErreur when the cipher is
// not available.
QByteArray Rc4(const QByteArray& donnees, const QByteArray& cle);
// Base64 of the RC4 of the text (Windows-1252) under the SHA-1 digest of the passphrase. An
// empty passphrase raises.
QString Chiffrer(const QString& texte, const QString& phrase);

// What the page gives to create the task, as typed.
struct TDemande {
    QString jours;
    QString heures;
    QString minutes;
    QString dossierApplication;
    QString ordinateur;
    int codeUtilisateur = 0;
    QString phrase;
};
// The checked schedule and command of a request; raises EErreur with the French reason when a
// field is wrong (days not a whole number, hour or minute out of range, empty passphrase).
struct TTache {
    int heure = 0;
    int minute = 0;
    QString dossier;
    QString programme;
    QStringList arguments;
};
TTache Preparer(const TDemande& demande);
} // namespace TachePdf

// The station's scheduled tasks, kept in the user's crontab: each task is a marker comment
// carrying its name, followed by its line. The table is handled as bytes: lines that are not the
// program's are kept byte for byte, whatever their encoding; removing a task removes its marker
// and the line after it only when that line is the program's own command.
class TCTachesPlanifiees {
public:
    explicit TCTachesPlanifiees(IPlanificateur& planificateur) : m_planificateur(planificateur) {}

    // The names of the tasks, in table order. Raises when the table cannot be read.
    QStringList Noms();
    // Whether a task's name contains the text (case-sensitive).
    bool Existe(const QString& partieNom);
    // Removes the first task whose name contains the text; false when there is none.
    bool Supprimer(const QString& partieNom);
    // Replaces the first task whose name contains the name by a daily one, in one write.
    void Remplacer(const QString& nom, const TachePdf::TTache& tache);

    static QString Marqueur(const QString& nom);
    // The crontab line of a daily task. Every word reaches the shell whole through cron's
    // handling of '%' (a newline there, the rest of the line becoming the command's input).
    static QString Ligne(const TachePdf::TTache& tache);
    // Whether a crontab line is a command of the kind Ligne writes.
    static bool EstLigneProgramme(const QByteArray& ligne);

private:
    using TLignes = QList<QByteArray>;
    // Index of the marker line of the first matching task, -1 when none.
    static int chercher(const TLignes& lignes, const QString& partieNom);
    static void retirer(TLignes& lignes, int index);
    TLignes lignes();
    void ecrire(const TLignes& lignes);

    IPlanificateur& m_planificateur;
};
