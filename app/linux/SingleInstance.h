#pragma once

#include <QObject>
#include <QStringList>

namespace qv {

// One running copy per user session, through a name on the session bus: two
// copies would both publish the control file. A later launch hands its
// command-line switches to the first copy and exits.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorvalent.Quorvalent")

public:
    static constexpr const char* serviceName = "org.quorvalent.Quorvalent";
    static constexpr const char* objectPath = "/org/quorvalent/Quorvalent";

    enum class Role {
        first,  // this copy owns the name and takes commands
        second, // another copy owns it
        alone,  // no session bus: nothing to check against
    };

    explicit SingleInstance(QObject* parent = nullptr);

    // Tries to own the name; logs once when there is no bus.
    [[nodiscard]] Role claim();
    // Hands the arguments to the copy that owns the name; false when it
    // cannot be reached.
    [[nodiscard]] static bool forward(const QStringList& arguments);

public Q_SLOTS:
    Q_SCRIPTABLE void Command(const QStringList& arguments);

Q_SIGNALS:
    void commandReceived(const QStringList& arguments);
};

} // namespace qv
