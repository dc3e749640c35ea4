import QtQuick

// The Behavior page: the lock-screen controls, the password room, the recap
// on return and the approval alerts.
Column {
    spacing: 28
}
