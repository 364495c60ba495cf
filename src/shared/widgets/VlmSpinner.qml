pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Velmora

// An indeterminate ring spinner.
Item {
    id: spinner

    property color color: VlmColors.white
    property real strokeWidth: 2

    implicitWidth: 20
    implicitHeight: 20

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: spinner.color
            strokeWidth: spinner.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: spinner.width / 2
                centerY: spinner.height / 2
                radiusX: (spinner.width - spinner.strokeWidth) / 2
                radiusY: radiusX
                startAngle: 0
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            running: spinner.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
