#pragma once

#include "ui/OptGenericForm.h"

#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCGroupe;
class TCGroupes;
class TContexte;

// "Gestion des Groupes d'Utilisateurs": the user groups, renamed in place, made doctor groups or
// not (double-click), added and deleted (only when no user belongs to them). The system group is
// hidden and its name reserved. After a save the group reference data is read again so that the
// other pages see the change.
class TfOptGroupeGestion : public TfOptGenericForm {
    Q_OBJECT
public:
    static constexpr int LongueurNom = 255;

    TfOptGroupeGestion(TContexte& contexte, QWidget* proprietaire);
    ~TfOptGroupeGestion() override;

    void Valider() override;

    QTreeWidget* lvGroupes;
    QPushButton* bAjouter;
    QPushButton* bSupprimer;

    // The name of the system group, and whether a name (its letters A to Z lowered) is it.
    static const QString NomSysteme;
    static bool EstNomReserve(const QString& nom);

protected:
    void FormShow() override;

private:
    void construire();
    void remplir();
    void remplirLigne(QTreeWidgetItem* ligne, const TCGroupe& groupe);
    TCGroupe* groupeDe(const QTreeWidgetItem* ligne) const;
    QTreeWidgetItem* ligneChoisie() const;
    QString refusNom(const QString& nom) const;
    // False when another group has the name and the user does not keep it.
    bool doublonAccepte(const QString& nom, const TCGroupe* groupe);
    void basculerMedecin();
    void renommer(QTreeWidgetItem* ligne, int colonne);
    void ajouter();
    void supprimer();
    void rechargerGroupesProgramme();

    TContexte& m_contexte;
    std::unique_ptr<TCGroupes> m_groupes;
    bool m_charge = false;
};
