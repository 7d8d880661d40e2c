#pragma once

#include <QFrame>
#include <QIcon>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCCleActe;
class TCClesActes;

// The picture of an item's state in the accounting lists (the number it has in the shared image
// list is kept in the row's Qt::UserRole + 1).
QIcon IconeEtat(bool actif);

// Editor of a list of acts keys, embedded by both accounting pages. The list is the page's (not
// owned). A row is edited in the group " Edition " while it is selected; its values go into its
// key when "App&liquer" is pressed or when the row loses the selection, and only when they are
// valid: the decimals in French format, a label that no other key of the list has.
class TccCleActe : public QFrame {
    Q_OBJECT
public:
    static constexpr int ImageActive = 58;
    static constexpr int ImageInactive = 26;

    explicit TccCleActe(QWidget* proprietaire = nullptr);

    // Shows the keys of the list, in list order; nothing edited, the changed flag cleared.
    void Remplir(TCClesActes* cles);
    // Set as soon as a row is selected or an edit applied: the page then saves the list.
    bool Change = false;
    // The fields being edited go into their key, as "App&liquer" does, so that the page's own
    // apply does not drop them; false (after a message, the key unchanged) when one is not valid.
    bool ValiderEdition();

    QTreeWidget* lvCle;
    QPushButton* bAjouter;
    QPushButton* bSupprimer;
    QGroupBox* gbEdition;
    QLineEdit* eLibelle;
    QLineEdit* eIndice;
    QLineEdit* ePourcentage;
    QLineEdit* eBaseCalcul;
    QPushButton* bApplyChange;
    QPushButton* bCancelChange;

Q_SIGNALS:
    // A row was selected, added, applied or switched on or off, or a field typed in: the page
    // is modified.
    void changement();

private:
    void bAjouterClick();
    void bSupprimerClick();
    void lvCleSelectItem();
    void lvCleDblClick(QTreeWidgetItem* ligne);
    void bApplyChangeClick();
    void bCancelChangeClick();

    TCCleActe* cle(const QTreeWidgetItem* ligne) const;
    QTreeWidgetItem* ajouterLigne(TCCleActe* cle);
    void afficherLigne(QTreeWidgetItem* ligne);
    void afficherChamps(const TCCleActe& cle);
    // The four fields into the row's key; false (after a message, the key unchanged) when a
    // field is not valid, or when the user does not keep a label that another key has.
    bool copierChamps(QTreeWidgetItem* ligne);
    bool libelleAccepte(const TCCleActe& c);

    TCClesActes* m_cles = nullptr;
    QTreeWidgetItem* m_ligne = nullptr;
};
