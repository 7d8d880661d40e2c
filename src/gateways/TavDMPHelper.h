#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class IClientDMP;
class TCConnexion;

// True when the shared-record client library is installed (the user page shows its DMP button,
// the configuration dialog its card reading).
bool BibliothequeDMPPresente();

// One entry of a national terminology.
struct TCCodeListItem {
    QString code;
    QString libelle;
    QString oid;
};

// The entries of one terminology, keyed by code, read from the agency's files: one entry per
// line, "OID;code;label". Only the lines that begin with the list's OID prefix (exact, case
// sensitive) and split into exactly three fields are taken; a code met twice keeps its first
// entry.
class TCCodeList {
public:
    // Adds the entries of the file. False, with a French message in `erreur`, when the file is
    // missing, unreadable, in an unexpected encoding, cut short, or holds no entry of the list
    // (the entries it did hold are kept).
    bool Charger(const QString& fichier, const QString& prefixe, QString& erreur);
    // The same on the bytes of a file (`nom` names it in the messages).
    bool ChargerOctets(const QByteArray& octets, const QString& prefixe, const QString& nom,
                       QString& erreur);
    // Adds the lines of a text already decoded; returns the number of entries added.
    int AjouterLignes(const QString& texte, const QString& prefixe);
    void Ajouter(const QString& code, const QString& libelle, const QString& oid);

    const TCCodeListItem* Trouver(const QString& code) const;
    // The entries sorted by label (then code, so that the order is stable).
    QList<const TCCodeListItem*> ParLibelle() const;
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }

    static constexpr qint64 kTailleMax = 32 * 1024 * 1024;

private:
    QHash<QString, TCCodeListItem> m_items;
};

// A practitioner's shared-record configuration: the INI text kept in the user option
// "DMP_CONFIG".
struct TConfigurationDMP {
    QString structIdNat, structName;
    TCCodeListItem secteurActivite;
    QString family, given, psIdNat;
    QString authorSpecialtyPrefix = QStringLiteral("G15");
    TCCodeListItem practiceSetting, subjectRole1, subjectRole2;

    // Lines ended by CR LF, in the fixed order. A line break inside a value becomes a blank: a
    // typed value never adds a line (a key or a section) of its own.
    QString Texte() const;
    // Reads back the keys the dialog uses (names without regard to case); the entries chosen
    // are known by their codes only (OIDs and labels empty).
    static TConfigurationDMP Lire(const QString& texte);
};

// The description of the patients' document template ("DMP\asipPDF.ini"): its [TD1_5] date and
// address.
struct TDescriptionModele {
    QString texte;
    QString DateMaj() const;
    QString Url() const;
};

// Drives the shared-record client: sends the configuration, checks the card's certificates, asks
// whether a record exists, checks and downloads the document template. Each call leaves the
// client's answer in the response fields and then calls the completion handler.
class TavDMPHelper {
public:
    // Loads the client (none when the library is missing); the traces go to the station's
    // temporary folder when the practice option DMP.TRACES is 1.
    TavDMPHelper(TCConnexion& connexion, QString dossierTemporaire);
    ~TavDMPHelper();
    TavDMPHelper(const TavDMPHelper&) = delete;
    TavDMPHelper& operator=(const TavDMPHelper&) = delete;

    bool ClientPresent() const { return m_client != nullptr; }

    void Initialiser();
    bool VerifierCertificats();
    bool DmpExiste();
    void VerifierMiseAJourModele();
    void TelechargerModele();
    void LireReponse();
    void DefinirFinAppel(std::function<void(TavDMPHelper&)> finAppel) {
        m_finAppel = std::move(finAppel);
    }

    QString IdentifiantPatient;
    QString Configuration;
    QString ActionDemandee;
    QString Message;
    QString Code;
    QString Transaction;
    QString DonneesFormatees;
    bool Existe = false;
    QString AdresseTelechargement;
    QString FichierTelechargement;
    // Why the last call could not reach the client (missing, stopped, silent): empty when the
    // client answered. A stopped client is started again by the next Initialiser.
    QString Panne;

    // The proxy block appended to the configuration (empty without PROXY.HOST).
    static QString BlocProxy(const QString& hote, const QString& domaine, const QString& login,
                             const QString& motDePasse);

private:
    TCConnexion& m_connexion;
    QString m_dossierTemporaire;
    std::unique_ptr<IClientDMP> m_client;
    // Why there is no client (empty: the library is missing).
    QString m_absence;
    std::function<void(TavDMPHelper&)> m_finAppel;

    void creerClient();
    int optionEntier(const QString& nom);
    QString optionTexte(const QString& nom);
    template <class F> bool appeler(F appel);
    void terminer();
};
