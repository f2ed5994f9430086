alter table s drop partition p1
