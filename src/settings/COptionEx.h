#pragma once

#include <QDateTime>
#include <QString>

class TCGRegistry;

// "dd mmmm yyyy à hh:nn" with French month names ("15 mars 2024 à 10:30").
QString DateHeureEnFrancais(const QDateTime& instant);

// The options of the station, kept in the registry: the station key
// Software\Corvenna\Taravel\OptionLocale (hive chosen by "cnxregmode") and the key of the
// Windows user Software\Corvenna\Salvío\OptionLocale. Values are read on first use and kept;
// setters write at once.
class TCLocaleOption {
public:
    TCLocaleOption();
    virtual ~TCLocaleOption();
    TCLocaleOption(const TCLocaleOption&) = delete;
    TCLocaleOption& operator=(const TCLocaleOption&) = delete;

    // Hive of the station key: 0 User, 1 Local.
    int ModeRegistre = 1;

    // Station key, opened and closed at each call. A missing "OptionLocale" subkey makes reads
    // raise the registry store's error; the first write creates it.
    bool LireBooleen(const QString& nom, bool defaut);
    int LireEntier(const QString& nom, int defaut);
    QString LireChaine(const QString& nom, const QString& defaut);
    void EcrireBooleen(const QString& nom, bool valeur);
    void EcrireEntier(const QString& nom, int valeur);
    void EcrireChaine(const QString& nom, const QString& valeur);

    // User key, created when missing.
    int LireEntierUtilisateur(const QString& nom, int defaut);
    QString LireChaineUtilisateur(const QString& nom, const QString& defaut);
    void EcrireEntierUtilisateur(const QString& nom, int valeur);
    void EcrireChaineUtilisateur(const QString& nom, const QString& valeur);

    void Charger();
    void ChargerWP();

    bool AutoLogOff();
    void SetAutoLogOff(bool valeur);
    bool MRURegistreActif();
    void SetMRURegistreActif(bool valeur);
    int PdfProducer();
    void SetPdfProducer(int valeur);
    QString PdfPrinter();
    void SetPdfPrinter(const QString& valeur);
    bool InterfaceReference();
    void SetInterfaceReference(bool valeur);

    QString WPNom();
    void SetWPNom(const QString& valeur);
    QString WPPath();
    void SetWPPath(const QString& valeur);
    bool WPAutreOrdo();
    void SetWPAutreOrdo(bool valeur);
    QString WPOrdoNom();
    void SetWPOrdoNom(const QString& valeur);
    QString WPOrdoPath();
    void SetWPOrdoPath(const QString& valeur);
    bool WPAutreModele();
    void SetWPAutreModele(bool valeur);
    QString WPModeleNom();
    void SetWPModeleNom(const QString& valeur);
    QString WPModelePath();
    void SetWPModelePath(const QString& valeur);

    QString GetAutoGedPath();
    void SetAutoGedPath(const QString& valeur);
    int TpsAttenteGED();
    void SetTpsAttenteGED(int valeur);
    void LireExtensionsGed(QString& salvioDraw, QString& windows, QString& ignorees);
    void EcrireExtensionsGed(const QString& salvioDraw, const QString& windows,
                             const QString& ignorees);
    void LireDerniereConnexion(QString& utilisateur, QString& dernierUtilisateur,
                               QString& derniereConnexion);
    void EcrireDerniereConnexion(int code, const QString& nom, const QString& prenom);

    // The station's folder for temporary files, with a final separator; empty when it cannot
    // be had.
    QString GetTempPath();

protected:
    // File name of the running program (the load failure message depends on it).
    virtual QString nomProgramme() const;

private:
    static constexpr int kNonCharge = -9;

    template <typename F> auto avecCleStation(int mode, F action);
    QString cleUtilisateur() const;
    void chargerValeurs();
    void signalerEchecChargement(const QString& detail);
    void chargerWPSiBesoin();
    QString creerDossierTemporaire(const QString& dossier);

    int m_autoLogOff = kNonCharge;
    int m_mruRegistreActif = kNonCharge;
    int m_pdfProducer = kNonCharge;
    QString m_pdfPrinter;
    int m_interfaceReference = kNonCharge;

    bool m_wpCharge = false;
    QString m_wpNom, m_wpPath;
    bool m_wpAutreOrdo = false;
    QString m_wpOrdoNom, m_wpOrdoPath;
    bool m_wpAutreModele = false;
    QString m_wpModeleNom, m_wpModelePath;

    bool m_autoGedCharge = false;
    QString m_autoGedPath;

    QString m_dossierTemporaire;
    bool m_echecSignale = false;
};
