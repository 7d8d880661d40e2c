#pragma once

#include <QWidget>

class QPushButton;
class TLiaisons;

// The base of every settings page: three buttons at the bottom right, a modified flag that
// enables "&Appliquer", and the two operations the main window relies on before it replaces a
// page. A page puts its own controls in Contenu().
//
// The page is modified when its flag is set (SetModifie(true), for changes that no binding
// follows) or when a bound control (Liaisons()) shows another value than the one loaded.
// SetModifie(false) clears the flag and makes the values shown the loaded ones.
//
// The default handlers below are virtual: a page replaces one by overriding it, usually calling
// the default first.
class TfOptGenericForm : public QWidget {
    Q_OBJECT
    // Help context of the page (F1); 0 when the page has none.
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    // True for the pages that answer F1 themselves: the main window then leaves the key to them.
    Q_PROPERTY(bool gereF1 READ GereF1 WRITE SetGereF1)

public:
    explicit TfOptGenericForm(QWidget* proprietaire = nullptr);

    bool Modifie() const;
    void SetModifie(bool modifie);
    TLiaisons& Liaisons() const { return *m_liaisons; }

    // Offers to save pending changes: with the modified flag set, asks the question and calls
    // Valider on "Oui".
    virtual void ConfirmerModifications();
    // Writes the page's values. Every page overrides it.
    virtual void Valider();

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    bool GereF1() const { return m_gereF1; }
    void SetGereF1(bool gere) { m_gereF1 = gere; }

    QWidget* Contenu() const { return m_contenu; }

    QPushButton* bExAppliquer;
    QPushButton* bExCancel;
    QPushButton* bExClose;

Q_SIGNALS:
    // The page has closed itself; it is freed right after.
    void fermee();

protected:
    // show: clears the modified flag.
    virtual void FormShow();
    // "&Appliquer": Valider.
    virtual void bExAppliquerClick();
    // "&Annuler": ConfirmerModifications, then the page closes.
    virtual void bExCancelClick();
    // "&Fermer": Valider (even without changes), then the page closes, unless Valider refused
    // or failed: the page then stays, with its changes, so that the user can correct them.
    virtual void bExCloseClick();
    // close: nothing more than freeing the page.
    virtual void FormClose();
    // F1 on a page that handles it itself: opens the help at the page's Tag.
    virtual void AideF1();

    void showEvent(QShowEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;

    // Called by a Valider that refused the values shown or could not save them. "&Fermer" closes
    // only after a Valider that neither called this nor left the page modified: a page whose
    // save failed while nothing was changed must not go as if it had been saved.
    void EchecValider() { m_echecValider = true; }

private:
    // Runs a handler; an error escaping it is reported in the error window with the location
    // "<page class>.<operation>", and the rest of the handler (closing the page) does not run.
    void executer(const char* operation, void (TfOptGenericForm::*gestionnaire)());
    QPushButton* bouton(const QString& nom, const QString& texte, const QString& bulle);
    void majAppliquer();

    TLiaisons* m_liaisons;
    bool m_modifie = false;
    int m_tag = 0;
    bool m_gereF1 = false;
    bool m_echecValider = false;
    QWidget* m_contenu;
};
