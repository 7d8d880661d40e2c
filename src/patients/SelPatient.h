#pragma once

#include "patients/CPatient.h"
#include "ui/PetitDialogue.h"

#include <QAbstractTableModel>

class QLineEdit;
class QPushButton;
class QTreeView;
class TCConnexion;

// The rows of a patient search: "Code", "Nom", "Prénom", "Né(e) le", "Nom Naissance".
class TModelePatients : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModelePatients(TCPatientListe& liste, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_liste(liste) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Call around a change of the list.
    void debut() { beginResetModel(); }
    void fin() { endResetModel(); }

private:
    TCPatientListe& m_liste;
};

// "Sélection du patient": a search by name or code, then one patient chosen.
class TfSelPatient : public TfPetitDialogue {
    Q_OBJECT
public:
    explicit TfSelPatient(TCConnexion& connexion, QWidget* parent = nullptr);

    // The selected row's patient, null without one.
    const TCPatientSmallItem* Selection() const;
    const TCPatientListe& Liste() const { return m_liste; }

    QLineEdit* zFind;
    QPushButton* bFind;
    QTreeView* lvPat;

public Q_SLOTS:
    void bFindClick();

protected:
    bool Accepter() override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    TCConnexion& m_connexion;
    TCPatientListe m_liste;
    TModelePatients* m_modele;
};
