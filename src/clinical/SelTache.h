#pragma once

#include "ui/PetitDialogue.h"

#include <memory>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QToolButton;
class QTreeWidget;
class TCFormulaires;
class TCModelesCourriers;
class TCQuestionnaires;
class TContexte;

// "Tâche à ajouter à la consultation type": picks a questionnaire, a letter template or a form.
// One kind button stays pressed; the list shows the elements of that kind.
class TfSelTache : public TfPetitDialogue {
    Q_OBJECT
public:
    explicit TfSelTache(TContexte& contexte, QWidget* parent = nullptr);
    ~TfSelTache() override;

    // The group whose letter templates are offered (with the public ones); 0: every template.
    void SetGroupe(int codeGroupe) { m_groupe = codeGroupe; }
    int Groupe() const { return m_groupe; }

    // The kind of the pressed button: 5 questionnaire, 1 letter template, 3 form.
    int Genre() const;
    // The element of the selected row (0 without one), and its caption.
    int CodeElement() const;
    QString Libelle() const;

    QLabel* lblTexte;
    QToolButton* bQuestionnaire;
    QToolButton* bCourrier;
    QToolButton* bFormulaire;
    QTreeWidget* lvElements;

protected:
    bool Accepter() override;
    void showEvent(QShowEvent* evenement) override;

private:
    void choisirGenre(QAbstractButton* bouton);
    void listerQuestionnaires();
    void listerCourriers();
    void listerFormulaires();
    void ajouterLigne(const QString& libelle, const QString& details, int code);

    TContexte& m_contexte;
    int m_groupe = 0;
    QButtonGroup* m_genres;
    std::unique_ptr<TCQuestionnaires> m_questionnaires;
    std::unique_ptr<TCModelesCourriers> m_courriers;
};
