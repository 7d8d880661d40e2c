#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Acts on a modal dialog of class T as soon as the code under test shows it with exec().
// Destroying the object stops waiting (the dialog never came).
template <class T> class TAttenteDialogue {
public:
    explicit TAttenteDialogue(std::function<void(T*)> action) : m_action(std::move(action)) {
        m_minuterie.setInterval(5);
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!d)
                return;
            m_minuterie.stop();
            ++m_fois;
            m_action(d);
        });
        m_minuterie.start();
    }
    int fois() const { return m_fois; }

private:
    std::function<void(T*)> m_action;
    QTimer m_minuterie;
    int m_fois = 0;
};
