;; Edits what draw.lsp made: every circle on HOLES grows and turns blue, the first
;; line of the frame moves up, and the last circle is deleted.
(setq ss (ssget "X" '((0 . "CIRCLE") (8 . "HOLES"))) i 0)
(while (< i (sslength ss))
  (setq d (entget (ssname ss i)))
  (setq d (subst (cons 40 (* 1.5 (cdr (assoc 40 d)))) (assoc 40 d) d))
  (entmod (subst (cons 62 5) (assoc 62 d) d))
  (setq i (1+ i)))

(setq ln (ssname (ssget "X" '((0 . "LINE"))) 0))
(setq d (entget ln))
(entmod (subst (cons 10 (list 0.0 1.0 0.0)) (assoc 10 d) d))
(entdel (ssname ss (1- (sslength ss))))
(princ (strcat "edited " (itoa (sslength ss)) " circles"))
(princ)
