pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// A circle of `tint` at 16 % in its middle, fading to nothing at its edge.
Shape {
    id: glow

    property color tint: "white"

    height: width
    ShapePath {
        strokeWidth: 0
        strokeColor: "transparent"
        fillGradient: RadialGradient {
            centerX: glow.width / 2
            centerY: glow.height / 2
            centerRadius: glow.width / 2
            focalX: centerX
            focalY: centerY
            GradientStop { position: 0; color: Qt.rgba(glow.tint.r, glow.tint.g, glow.tint.b, 0.16) }
            GradientStop { position: 1; color: "transparent" }
        }
        PathAngleArc {
            centerX: glow.width / 2
            centerY: glow.height / 2
            radiusX: glow.width / 2
            radiusY: glow.height / 2
            startAngle: 0
            sweepAngle: 360
        }
    }
}
