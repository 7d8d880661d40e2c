#pragma once

#include "core/GardeVie.h"
#include "references/CReferences.h"
#include "ui/OptGenericForm.h"

#include <array>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class TContexte;

// "Paramétrage des Types de Téléphones": the telephone types (labels, order, state) and the
// default type of each of the four telephone positions of a patient and of a correspondent.
// The page edits copies of the cached types; after a save the cache is emptied and read again.
class TfOptTelephone : public TfOptGenericForm {
    Q_OBJECT
public:
    static constexpr int NombrePositions = 4;

    TfOptTelephone(TContexte& contexte, QWidget* proprietaire);

    void Valider() override;

    QTreeWidget* lvTypeTel;
    QPushButton* bAjouter;
    QPushButton* bModifier;
    QPushButton* bStatus;
    QPushButton* bMonter;
    QPushButton* bDescendre;
    std::array<QComboBox*, NombrePositions> cbDefPatient;
    std::array<QComboBox*, NombrePositions> cbDefCor;

protected:
    void FormShow() override;

private:
    void construire();
    void remplir();
    void remplirLigne(QTreeWidgetItem* ligne, const TCReferenceItem& item);
    TCReferenceItem* itemDe(const QTreeWidgetItem* ligne) const;
    // False (after a message) when the label is too long, or when another type has it and the
    // user does not keep it.
    bool libelleAccepte(const QString& libelle, const TCReferenceItem* item);
    void ajouter();
    void modifier();
    void basculerEtat();
    void deplacer(bool monter);
    void sauverTypes();
    void sauverDefauts();

    TContexte& m_contexte;
    TCReferenceItems m_types;
    std::array<int, NombrePositions> m_defautsPatient{};
    std::array<int, NombrePositions> m_defautsCorrespondant{};
    bool m_charge = false;
    // Keys given to new types by a unit that rolls back go back to 0 while the page lives.
    TGardeVie m_garde;
};
