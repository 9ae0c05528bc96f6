vs.1.1
; Video frames: the luminance sprite drawn with the chrominance coordinates in its
; vertex colour. Vertex format 23: v0 position, v1 normal, v2 colour, v3 texture
; coordinate. c0..c3 hold the rows of "projMat".
m4x4 oPos, v0, c0        ; position by the projection rows
mov oT0, v3              ; luminance coordinate, stage 0
mov oT1.xy, v2           ; chrominance coordinate from the colour's red and green, stage 1
