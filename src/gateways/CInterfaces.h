#pragma once

#include "core/CTables.h"
#include "core/GardeVie.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TCConnexion;

// The record mapping of OPT_INTERFACE (a gateway to another software).
class TCTOpt_Interface : public TCTable {
public:
    explicit TCTOpt_Interface(TCConnexion& connexion);
};

// The record mapping of SIG_INTERFACE (a patient's identifier in another software).
class TCTSig_Interface : public TCTable {
public:
    explicit TCTSig_Interface(TCConnexion& connexion);
};

// The record mapping of SIG_MEDECIN (a user's login in another software). The password column
// never appears in a message.
class TCTSig_Medecin : public TCTable {
public:
    explicit TCTSig_Medecin(TCConnexion& connexion);
};

// The captions of the kinds of gateway, by type_interface (0 to 9).
const QStringList& TypesInterface();

// One gateway. code: 0 not stored yet, positive the stored key, negative marked for deletion.
class TCInterfaceItem {
public:
    QStringList Options; // the options text, line by line
    int code = 0;
    QString libelle;
    QString mnemonique;
    int type_interface = 0;
    int mode = 0;
    QString champ_iup;
    QString champ_isp;
    QString implemente;
    QString options;
    // The name as last read or written.
    QString libelleLu;

    // True for a new gateway, or when its name is no longer the one read.
    bool LibelleSaisi() const;

private:
    friend class TCInterfaces;
    TGardeVie m_garde;
};

// The gateways of the practice, in the order of their names.
class TCInterfaces {
public:
    explicit TCInterfaces(TCConnexion& connexion) : m_connexion(connexion) {}
    TCInterfaces(const TCInterfaces&) = delete;
    TCInterfaces& operator=(const TCInterfaces&) = delete;

    // Appends every gateway (ordered by libelle) and sets the count. Errors are shown here.
    bool Charger(bool ownTransaction);
    // -1 until loaded; else the number of items, those marked for deletion included.
    int Count() const { return m_count; }
    TCInterfaceItem* Items(int index) const { return m_items.at(index).get(); }
    // The number of items held, also before the first load.
    int Taille() const { return static_cast<int>(m_items.size()); }
    TCInterfaceItem* Ajouter(std::unique_ptr<TCInterfaceItem> item);
    // Frees an item never stored (the page's deletion of a new gateway).
    void Retirer(TCInterfaceItem* item);
    // Deletes, inserts and updates every item, then drops the deleted ones. The patients'
    // identifiers of a deleted gateway keep their rows. Errors are shown here.
    bool Sauver(bool ownTransaction);
    // The number of SIG_INTERFACE rows that name this gateway.
    int NombreIdentifiants(int codeInterface);
    // The question asked before deleting a gateway; it says how many identifiers use it.
    static QString QuestionSuppression(const QString& libelle, int nombre);
    // The names typed (new or changed gateways) that another gateway not marked for deletion
    // also has (trimmed, without regard to case); each once.
    QStringList LibellesEnDouble() const;

private:
    void ecrire(TCTOpt_Interface& table, TCInterfaceItem& item);
    void retirerSupprimes();

    TCConnexion& m_connexion;
    int m_count = -1;
    std::vector<std::unique_ptr<TCInterfaceItem>> m_items;
    TGardeVie m_garde;
};
