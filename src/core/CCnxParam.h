#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TCGRegistry;

// The station's connection parameters and paths: the registry first, then the central
// parameter file, whose values override the registry's.
class TCCnxParam {
public:
    TCCnxParam();
    ~TCCnxParam();

    QStringList TypesServeur;
    int ModeRegistre = 1; // hive holding "Cnx" and "Chemins": 0 User, 1 Local
    QString ParamFilePath;
    QString ParamFileName;
    bool AutoLoadParam = false;
    bool ModeIni = false;
    QString DataBaseName, Host;
    QString Login, PassWord, DataBaseType, Charset, Port, Protocol;
    bool InnoDB = false;
    bool LectureSeule = false;
    QString ServerDir;
    QString Modele, Courrier, Piece, hPrim, Ged, ModGed, Param, Tups;
    QString Archives[10]; // 0 is Maj, 1..9 the archive folders
    QString& Maj() { return Archives[0]; }

    void Charger(bool registryOnly);
    bool FichierCentralAccessible() const;
    bool Valider();
    QString TypeServeur() const;
    QString MotLimite();

    // Problems found by the last Valider, one text each, in the order of the checks.
    QStringList Problemes;

    // The password as it may be shown: never in clear.
    static QString MotDePasseMasque(const QString& motDePasse);

private:
    void lireModeVerbeux();
    void verbeux(const QString& texte) const;
    void tresVerbeux(const QString& texte) const;
    void fermerRegistre();
    bool chercherFichierCentral();
    bool chargerFichierLigneCommande(const QString& chemin);
    void lireRegistre();
    void chargerCheminParametres();
    void lireCnxRegistre();
    bool lireCheminsRegistre();
    void lireFichierCentral();
    void lireCnxFichier();
    void lireCheminsFichier();
    QString resumeParametres(const QString& entete) const;
    QString loginPasse(const QString& entete) const;
    QString archivesAffichees() const;
    void deduireServerDir();
    void ajouterProbleme(const QString& texte);

    std::unique_ptr<TCGRegistry> m_registre;
    bool m_verbeux = false;
    bool m_tresVerbeux = false;
    QString m_motLimite;
};
