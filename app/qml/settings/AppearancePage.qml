import QtQuick

// The Appearance page: the scene's layout, its wallpaper and its look.
Column {
    spacing: 28
}
