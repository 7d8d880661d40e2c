#pragma once

#include "core/CTables.h"
#include "core/GardeVie.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TCConnexion;
class TCGlobaleOption;
class TCRecordSet;

// COU_MODELE_COURRIER.
class TCTCou_Modele_Courrier : public TCTable {
public:
    explicit TCTCou_Modele_Courrier(TCConnexion& connexion);
};

// One letter template: a row of COU_MODELE_COURRIER describing a file of the templates folder.
class TCModeleCourrier {
public:
    enum class Genre { Public, Prive, Groupe };

    explicit TCModeleCourrier(TCConnexion& connexion) : m_connexion(connexion) {}

    int code = 0;
    QString nom_fichier;
    QString libelle;
    int code_medecin = 0;
    int code_groupe = 0;
    int sauvegarder = 0;
    int etape_correspondant = 0;
    int nb_exemplaire = 0;
    int id_imprimante = 0;
    int type_modele = 0;
    QDateTime date_usage;
    bool modifie = false;

    // Copies a row; columns missing from the result keep their values.
    void AssignerChamps(const TCRecordSet& rs);
    // libelle, or nom_fichier when libelle is blank.
    QString NomAffiche() const;
    Genre Type() const;
    // Inserts or updates the row; reports its own error and returns false.
    bool SauverProprietes(bool avecTransaction);

private:
    TCConnexion& m_connexion;
    TGardeVie m_garde;
};

// An owning list of templates.
class TCModelesCourriers {
public:
    explicit TCModelesCourriers(TCConnexion& connexion) : m_connexion(connexion) {}
    TCModelesCourriers(const TCModelesCourriers&) = delete;
    TCModelesCourriers& operator=(const TCModelesCourriers&) = delete;

    int Count() const { return static_cast<int>(m_liste.size()); }
    TCModeleCourrier* Item(int i) const { return m_liste.at(static_cast<size_t>(i)).get(); }
    TCModeleCourrier* Ajouter(std::unique_ptr<TCModeleCourrier> modele);
    TCModeleCourrier* Trouver(int code) const;
    int IndexDe(const TCModeleCourrier* modele) const;
    void Retirer(int index);
    void Vider() { m_liste.clear(); }

    // Appends the public templates and those of the given users and groups (codes <= 0 unused);
    // every template when no code is given. False after a reported error.
    bool ChargerListeModele(int medecin1, int groupe1, int groupe2, int medecin2);
    // The WHERE condition of ChargerListeModele, with its bound values.
    static QString ConditionListe(int medecin1, int groupe1, int groupe2, int medecin2,
                                  QList<QPair<QString, QVariant>>* parametres = nullptr);
    bool SauverDefinition(bool seulementModifies, bool avecTransaction);
    // Deletes the template's row in its own unit; false after a reported error.
    bool SupprimerLigne(const TCModeleCourrier& modele);

private:
    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCModeleCourrier>> m_liste;
};

// One archived version of a template, in the folder "Backup".
struct TArchiveModele {
    QString fichier; // name in "Backup"
    qint64 taille = 0;
    QDateTime date;
    QString modele;  // full path of the template
    QString archive; // full path of the archive
};

// The templates folder of the station and its sub-folders "Backup" (archived versions) and
// "Corbeille" (deleted templates). Every failure raises EErreur with a French message.
//
// File operations never leave a template half written: a restore copies the archive into a
// temporary file beside the template, then renames it over the template; a deletion moves the
// file into "Corbeille" with one rename once the row is gone.
class TCDossierModeles {
public:
    explicit TCDossierModeles(const QString& dossier);

    const QString& Dossier() const { return m_dossier; }
    // Raises when the folder is not set or does not exist.
    void VerifierDossier() const;
    // The template's file; a name that leads outside the folder (absolute, "..", a drive, or a
    // link on its way) is refused. So are "Backup" and "Corbeille" when they are links to
    // outside, and an archive that is one.
    QString CheminModele(const QString& nomFichier) const;
    // The sub-folder, created when missing.
    QString SousDossier(const QString& nom) const;
    QString DossierArchives() const { return SousDossier(QStringLiteral("Backup")); }
    QString DossierCorbeille() const { return SousDossier(QStringLiteral("Corbeille")); }

    // The file stem, a dot, any text, and the template's extension (without regard to case).
    static bool EstArchiveDe(const QString& nomArchive, const QString& nomFichier);
    QList<TArchiveModele> ListerArchives(const QString& nomFichier) const;
    // The temporary file of a restore of this template.
    QString FichierTemporaire(const QString& nomFichier) const;
    // Copies the archive (a file of "Backup") over the template, dated now.
    void Restaurer(const QString& archive, const QString& nomFichier) const;
    // Why the template's file cannot go to "Corbeille" (empty when it can).
    QString ObstacleCorbeille(const QString& nomFichier) const;
    // Moves the template's file into "Corbeille", replacing a file of the same name there.
    void EnvoyerCorbeille(const QString& nomFichier) const;

    // Called between the two steps of an operation ("restauration", "suppression"): a test
    // raises here to stop the operation as a crash would.
    std::function<void(const QString& etape)> PointArret;

private:
    // Raises when the real path of `chemin` (links resolved) leaves the templates folder.
    void VerifierDedans(const QString& chemin) const;
    void arret(const QString& etape) const {
        if (PointArret)
            PointArret(etape);
    }
    QString m_dossier;
};

// Deletes a template: its row first (own unit), then its file moved into "Corbeille".
// poursuivre is asked, with the reason, when the file cannot go to "Corbeille"; false stops
// before anything changes. Returns true once the row is deleted (the template is then dropped
// from the list); raises EErreur when the row went but the file stayed in the templates folder.
bool SupprimerModele(TCModelesCourriers& liste, TCModeleCourrier& modele,
                     const TCDossierModeles& dossier,
                     const std::function<bool(const QString& raison)>& poursuivre);

// The data of the templates page: every template, the advanced-RTF option and the receipt
// template option of the practice.
class TCDefinitionCourriers {
public:
    TCDefinitionCourriers(TCConnexion& connexion, TCGlobaleOption& options);

    TCModelesCourriers Modeles;
    bool RtfAvance = false;
    int RctTemplate = 0;

    bool Charger();
    bool Sauver(bool avecTransaction);
    // Writes RCT_TEMPLATE at once.
    bool SauverRctTemplate(int code);

private:
    TCConnexion& m_connexion;
    TCGlobaleOption& m_options;
};

class TCLocaleOption;
class TCUtilisateur;

// The word processors of the station (station options WP*): the general one, and optionally
// another one for the templates and another one for the prescriptions. Names are indexes in
// Noms(), -1 for none.
class TCTraitementTexte {
public:
    explicit TCTraitementTexte(TCLocaleOption& options) : m_options(options) {}

    static const QStringList& Noms();
    // "doc" for the first three names, "sxw" for the last two.
    static QString Extension(int nom);
    // The entry equal to the name without regard to case, -1 when none.
    static int IndexNom(const QString& nom);

    int nom = -1;
    QString chemin;
    bool autreModele = false;
    int modeleNom = -1;
    QString modeleChemin;
    bool autreOrdo = false;
    int ordoNom = -1;
    QString ordoChemin;

    bool Charger();
    // A path is stored trimmed, and only when it names an existing file.
    bool Sauver(bool avecTransaction);

private:
    TCLocaleOption& m_options;
};

// The user's heading styles of levels 1 to 5 (options "PLAN_LEVEL" + n: RTF sample with
// "T*A*V" where the heading goes, size in points) and the colours of four kinds of entries.
// In memory each sample holds "Taravel Niveau " + n in place of "T*A*V".
class TCPolicePlan {
public:
    static constexpr int NombreNiveaux = 5;
    static constexpr int NombreCouleurs = 4;
    static const char* const MnemoniquesCouleurs[NombreCouleurs];
    static const int CouleursDefaut[NombreCouleurs];

    explicit TCPolicePlan(TCUtilisateur& utilisateur) : m_utilisateur(utilisateur) {}

    static QString TexteNiveau(int niveau);
    // Every "\fs" + digits becomes "\fs" + twice the size (half points).
    static QString ForcerTailleRtf(int taille, const QString& rtf);

    // Index 1 to 5 (0 unused).
    QString Rtf[NombreNiveaux + 1];
    // Sizes in points of levels 1 to 5.
    int Taille1 = 0, Taille2 = 0, Taille3 = 0, Taille4 = 0, Taille5 = 0;
    int& Taille(int niveau);
    // 24-bit colours, red in the low byte.
    int Couleurs[NombreCouleurs] = {};

    // The stored sample and size of a level (the built-in ones when the user has none).
    QString RtfStocke(int niveau) const;
    int TailleStockee(int niveau) const;
    // The sample of the level with the text in place of "T*A*V", at the level's stored size;
    // an RTF text is only given the size. Errors are shown and leave the text unchanged.
    QString DonnerChaineRtf(int niveau, const QString& texte) const;

    bool Charger();
    bool Sauver(bool avecTransaction);

private:
    TCUtilisateur& m_utilisateur;
};
