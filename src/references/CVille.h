#pragma once

#include "core/GardeVie.h"

#include <QString>

#include <memory>
#include <vector>

class TCConnexion;

// One town of REF_VILLE. code: 0 while the town is not stored. Towns are written at once, each
// by its own operation; REF_VILLE has neither ordre nor inactif.
class TCVilleItem {
public:
    TCVilleItem(TCConnexion& connexion, int code, const QString& codePostal, const QString& ville);

    int code = 0;
    QString code_postal;
    QString ville;

    // Writes the postcode and the name of the stored town when they differ from its row as
    // read or last written; false after the error was shown.
    bool Valider(bool avecTransaction);
    // Deletes the stored town's row; false after the error was shown.
    bool Supprimer(bool avecTransaction);
    // The postcode or the name differs from the row.
    bool Modifie() const { return code_postal != m_codePostalStocke || ville != m_villeStocke; }

private:
    friend class TCVilles;
    void noterStocke();

    TCConnexion& m_connexion;
    QString m_codePostalStocke;
    QString m_villeStocke;
    TGardeVie m_garde;
};

// The towns of the last search, in name order.
class TCVilles {
public:
    // Rows a search reads at most: the list stays readable and the search quick on a practice
    // holding every commune.
    static constexpr int LimiteRecherche = 500;

    explicit TCVilles(TCConnexion& connexion);
    TCVilles(const TCVilles&) = delete;
    TCVilles& operator=(const TCVilles&) = delete;

    // The postcode of the last search.
    QString CodePostal;

    int Count() const { return static_cast<int>(m_items.size()); }
    TCVilleItem* Item(int i) const { return m_items.at(static_cast<size_t>(i)).get(); }
    int IndexOf(const TCVilleItem* item) const;
    // The last search found more towns than it read.
    bool Tronquee() const { return m_tronquee; }

    // The towns whose postcode begins with codePostal and whose name begins with ville, a blank
    // or a hyphen typed in the name standing for either; an empty criterion is not applied (both
    // empty: every town). What is typed is matched as it is: "%" and "_" are no wildcards.
    // At most maxLignes towns are read (0: all). False after the error was shown.
    bool ChercherComme(const QString& codePostal, const QString& ville, bool avecTransaction,
                       int maxLignes = LimiteRecherche);
    // Stores a new town and appends it; null after the error was shown.
    TCVilleItem* Creer(const QString& codePostal, const QString& ville, bool avecTransaction);
    // Drops an item from the list (its row is not touched).
    void Retirer(const TCVilleItem* item);
    void Vider();

    // The LIKE patterns of a search, escaped with Echappement.
    static QString MotifCodePostal(const QString& codePostal);
    static QString MotifVille(const QString& ville);
    static constexpr QChar Echappement = u'!';

private:
    void lire(const QString& codePostal, const QString& ville, int maxLignes);

    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCVilleItem>> m_items;
    bool m_tronquee = false;
};
