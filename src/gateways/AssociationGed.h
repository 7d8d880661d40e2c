#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// "Association extension/application": edits one association of the document-management page.
class TfAssociationGed : public QDialog {
    Q_OBJECT
public:
    explicit TfAssociationGed(QWidget* proprietaire = nullptr);

    QLineEdit* zExtension;
    QLineEdit* zApplication;
    QPushButton* bSelectFile;
    QPushButton* bOk;
    QPushButton* bCancel;

    // The file-open dialog of bSelectFile (a test replaces it): the chosen existing file, empty
    // when cancelled.
    std::function<QString(QWidget*)> choisirProgramme;

    static const QString TexteIncomplet;

private:
    void bSelectFileClick();
    void bOkClick();
    void bCancelClick();
};
