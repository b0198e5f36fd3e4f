;; Draws a small frame through COMMAND and a row of circles through ENTMAKE, on a
;; layer of its own, and defines a command that adds the title text.
(defun frame (w h / p1 p2 p3 p4)
  (setq p1 '(0 0) p2 (list w 0) p3 (list w h) p4 (list 0 h))
  (command "line" p1 p2 p3 p4 "c"))

(defun circle-row (n r / i)
  (setq i 0)
  (repeat n
    (entmake (list '(0 . "CIRCLE") '(8 . "HOLES") (list 10 (* (1+ i) 10.0) 5.0 0.0) (cons 40 r) '(62 . 1)))
    (setq i (1+ i))))

(defun c:title ()
  (entmake (list '(0 . "TEXT") '(8 . "TEXT") '(10 2.0 12.0 0.0) '(40 . 1.5) '(1 . "Plate 40x15")))
  (princ))

(frame 40 15)
(circle-row 3 2.5)
