pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// A page's spinner, in its middle, while what it shows loads.
VlmSpinner {
    anchors.centerIn: parent
    width: AppTheme.pageSpinnerSize
    height: AppTheme.pageSpinnerSize
}
