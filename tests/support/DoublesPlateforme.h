#pragma once

#include "platform/Aide.h"
#include "platform/Horloge.h"
#include "platform/Planificateur.h"
#include "platform/ProfilPrive.h"
#include "platform/Registre.h"
#include "platform/Shell.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariant>

// The registry in memory. Values keep their type: a string read as an integer raises as the
// real hives do. Writing a value creates its key (and the keys above it).
class TRegistreMemoire : public IRegistre {
public:
    // Preloading, without counting as operations.
    void definirChaine(Ruche ruche, const QString& cle, const QString& nom, const QString& valeur);
    void definirEntier(Ruche ruche, const QString& cle, const QString& nom, qint32 valeur);
    // A value of a type the program never reads (binary).
    void definirBinaire(Ruche ruche, const QString& cle, const QString& nom);
    void supprimerValeur(Ruche ruche, const QString& cle, const QString& nom);
    void vider();

    // The next operations (nombre of them, -1 = all) raise EPlateforme with this message.
    void echouer(const QString& message = QStringLiteral("Erreur simulée du registre."),
                 int nombre = 1);

    // What is stored: a QString, a qint32, or an invalid QVariant when absent
    // (a binary value reads as a QByteArray).
    QVariant valeur(Ruche ruche, const QString& cle, const QString& nom) const;
    int nombreEcritures = 0;
    QString emplacements[2];

    bool cleExiste(Ruche ruche, const QString& cle) override;
    void creerCle(Ruche ruche, const QString& cle) override;
    bool valeurExiste(Ruche ruche, const QString& cle, const QString& nom) override;
    QString lireChaine(Ruche ruche, const QString& cle, const QString& nom) override;
    qint32 lireEntier(Ruche ruche, const QString& cle, const QString& nom) override;
    void ecrireChaine(Ruche ruche, const QString& cle, const QString& nom,
                      const QString& valeur) override;
    void ecrireEntier(Ruche ruche, const QString& cle, const QString& nom, qint32 valeur) override;
    QString emplacement(Ruche ruche) const override;

private:
    struct Cle {
        QMap<QString, QPair<QString, QVariant>> valeurs; // folded name -> (name, value)
    };
    QMap<QString, Cle> m_cles[2]; // folded path -> key
    QString m_messageEchec;
    int m_echecs = 0;

    void peutEtreEchouer();
    Cle& creer(Ruche ruche, const QString& cle);
    const QVariant* trouver(Ruche ruche, const QString& cle, const QString& nom) const;
    void poser(Ruche ruche, const QString& cle, const QString& nom, const QVariant& v);
};

// Private-profile files in memory, with the same rules as the real ones: sections and keys
// without regard to case, a bare name means the file of the Windows folder.
class TProfilPriveMemoire : public IProfilPrive {
public:
    explicit TProfilPriveMemoire(QString dossierWindows = QStringLiteral("/windows"));

    void definir(const QString& fichier, const QString& section, const QString& cle,
                 const QString& valeur);
    // Reads and writes of this file raise as for a file the user may not read.
    void rendreIllisible(const QString& fichier, bool illisible = true);
    // Writes of this file raise as for a read-only file.
    void rendreNonModifiable(const QString& fichier, bool nonModifiable = true);
    bool existe(const QString& fichier) const;
    int nombreEcritures = 0;

    QString lire(const QString& fichier, const QString& section, const QString& cle,
                 const QString& defaut) override;
    void ecrire(const QString& fichier, const QString& section, const QString& cle,
                const QString& valeur) override;
    void supprimerCle(const QString& fichier, const QString& section, const QString& cle) override;
    void supprimerSection(const QString& fichier, const QString& section) override;
    QStringList sections(const QString& fichier) override;
    QStringList cles(const QString& fichier, const QString& section) override;
    QString cheminComplet(const QString& fichier) const override;

private:
    struct Section {
        QString nom;
        QList<QPair<QString, QString>> cles;
    };
    using Fichier = QList<Section>;
    QString m_dossierWindows;
    QMap<QString, Fichier> m_fichiers;
    QStringList m_illisibles, m_nonModifiables;

    void verifierLecture(const QString& chemin) const;
    void verifierEcriture(const QString& chemin) const;
    Section* section(const QString& chemin, const QString& nom);
};

// The shell of a station made up by the test; records what the program asks it to start.
class TShellDouble : public IShell {
public:
    struct Lancement {
        QString programme;
        QStringList arguments;
    };
    struct LancementAdministrateur {
        QString fichier;
        QString parametres;
    };

    QString dossierApplicationValeur = QStringLiteral("/opt/tavadmin");
    QString dossierTemporaireValeur = QStringLiteral("/tmp");
    QString nomOrdinateurValeur = QStringLiteral("POSTE1");
    int versionWindowsValeur = 0;
    bool aUneVersion = true;
    int version[4] = {6, 0, 1, 0};
    QMap<QString, QString> executables;        // extension -> program
    QMap<QString, QString> partages;           // local folder -> UNC form
    bool echecLancementAdministrateur = false; // lancerEnAdministrateur raises
    bool resultatOuvrir = true;
    bool resultatLancer = true;
    bool echecSuppression = false; // supprimerFichier fails and leaves the file

    QList<LancementAdministrateur> lancementsAdministrateur;
    QStringList documentsOuverts;
    QList<Lancement> lancements;

    QString dossierApplication() override { return dossierApplicationValeur; }
    QString dossierTemporaire() override { return dossierTemporaireValeur; }
    QString nomOrdinateur() override { return nomOrdinateurValeur; }
    QString cheminUNC(const QString& chemin) override;
    bool versionExecutable(int& majeur, int& mineur, int& revision, int& build) override;
    int versionWindows() override { return versionWindowsValeur; }
    QString executableAssocie(const QString& extension) override;
    void lancerEnAdministrateur(const QString& fichier, const QString& parametres) override;
    bool ouvrir(const QString& document) override;
    bool lancer(const QString& programme, const QStringList& arguments) override;
    // Removes the real file unless told to fail.
    bool supprimerFichier(const QString& chemin) override;
};

class THorlogeFixe : public IHorloge {
public:
    explicit THorlogeFixe(QDateTime instant = QDateTime(QDate(2024, 3, 15), QTime(10, 30)))
        : m_instant(std::move(instant)) {}
    void definir(const QDateTime& instant) { m_instant = instant; }
    void avancer(qint64 secondes) { m_instant = m_instant.addSecs(secondes); }
    QDateTime maintenant() override { return m_instant; }

private:
    QDateTime m_instant;
};

class TAideDouble : public IAide {
public:
    QList<int> contextes;
    int fermetures = 0;
    bool resultat = true;
    bool ouvrir(int contexte) override {
        contextes.append(contexte);
        return resultat;
    }
    void fermerTout() override { ++fermetures; }
};

// The user's crontab in memory; can refuse to be read or written as the real command does.
class TPlanificateurDouble : public IPlanificateur {
public:
    QByteArray texte;
    bool illisible = false;     // lire raises (no crontab command)
    bool nonModifiable = false; // ecrire raises (a refused write)
    int nombreEcritures = 0;

    QByteArray lire() override;
    void ecrire(const QByteArray& nouveau) override;
};

// Installs fresh doubles for the six platform layers; the defaults come back on destruction.
class TDoublesPlateforme {
public:
    TDoublesPlateforme();
    ~TDoublesPlateforme();
    TDoublesPlateforme(const TDoublesPlateforme&) = delete;
    TDoublesPlateforme& operator=(const TDoublesPlateforme&) = delete;

    TRegistreMemoire registre;
    TProfilPriveMemoire profils;
    TShellDouble shell;
    THorlogeFixe horloge;
    TAideDouble aide;
    TPlanificateurDouble planificateur;
};
